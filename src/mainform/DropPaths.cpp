#include "mainform/DropPaths.h"

#include <windows.h>

#include "common/MyCommon.h"
#include "platform/fs/pathtext.h"

namespace pl {

std::wstring DriveRoot(const std::wstring& path) {
  return AddTrailingDelim(ExtractFileDrive(path));
}

bool Normal(const std::wstring& path, std::wstring& buffer) {
  if (!IsNormalFullPath(path)) return false;
  buffer.resize(path.size() + 2);  // the same path fits; a longer one is told by its size
  const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), &buffer[0],
                                   nullptr);
  return n == path.size() && buffer.compare(0, n, path) == 0;
}

bool Normal(const std::wstring& path) {
  std::wstring buffer;
  return Normal(path, buffer);
}

bool NoLinkBelow(const std::wstring& base, const std::wstring& path, const std::wstring& checked,
                 bool* folderThere) {
  if (folderThere) *folderThere = false;
  const size_t last = path.rfind(L'\\');
  for (size_t at = path.find(L'\\', base.size()); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    if (at < checked.size() && checked[at] == L'\\' && checked.compare(0, at, path, 0, at) == 0)
      continue;
    const DWORD a = GetFileAttributesW(LongPath(path.substr(0, at)).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return true;  // what is not there leads nowhere
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    if (folderThere && at == last) *folderThere = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  return true;
}

}  // namespace pl
