/*
 * Tests a path by its text alone, then by how the system would read it, then by the attributes of
 * the folders above it. Nothing on disk is changed. Callers run Normal first, before the checks
 * that query the file system.
 */
#include "mainform/DropPaths.h"

#include <windows.h>

#include "common/MyCommon.h"
#include "platform/fs/pathtext.h"

namespace pl {

std::wstring DriveRoot(const std::wstring& path) {
  return AddTrailingDelim(ExtractFileDrive(path));
}

bool Normal(const std::wstring& path) {
  if (!IsNormalFullPath(path)) return false;
  // A colon only after the drive letter: a stream's name is no file's.
  for (size_t i = 0; i < path.size(); ++i) {
    const wchar_t c = path[i];
    if (c < 32 || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' || c == L'|' ||
        (c == L':' && i != 1))
      return false;
  }
  return true;
}

bool ReadAsAnother(const std::wstring& path, std::wstring& buffer) {
  buffer.resize(path.size() + 2);  // the same path fits; a longer one is told by its size
  DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), &buffer[0], nullptr);
  // "C:\a." comes back as "C:\a", n = 4 against 5, and goes on; an unchanged path ends here, with
  // no attributes asked.
  if (n == path.size() && buffer.compare(0, n, path) == 0) return false;
  // On success n leaves out the ending null; when the buffer is too small, n is the size needed,
  // null included.
  if (n >= buffer.size()) {
    buffer.resize(n + 1);
    n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), &buffer[0], nullptr);
  }
  if (n == 0 || n >= buffer.size()) return false;
  buffer.resize(n);
  const std::wstring other = buffer.compare(0, 4, L"\\\\.\\") == 0 ? buffer : LongPath(buffer);
  return GetFileAttributesW(LongPath(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetFileAttributesW(other.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool NoLinkBelow(const std::wstring& base, const std::wstring& path, const std::wstring& checked,
                 bool* folderThere) {
  if (folderThere) *folderThere = false;
  const size_t last = path.rfind(L'\\');
  // With base "C:\a\" and path "C:\a\b\c.txt" only "C:\a\b" is asked, never the last name.
  for (size_t at = path.find(L'\\', base.size()); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    // The separator must stand at the same place in both, or "C:\a\bc\" would vouch for "C:\a\b".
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
