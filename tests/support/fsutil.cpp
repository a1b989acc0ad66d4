#include "fsutil.h"

#include <shlobj.h>

#include <cstring>

#include "platform/fs/pathtext.h"
#include "platform/handles.h"

namespace plt {

void MakeDirs(const std::wstring& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\')
      CreateDirectoryW(pl::LongPath(path.substr(0, i)).c_str(), nullptr);
  }
}

namespace {
void RemoveTreeLong(const std::wstring& dir) {
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &e);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = e.cFileName;
      if (name == L"." || name == L"..") continue;
      SetFileAttributesW((dir + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveTreeLong(dir + name + L"\\");
      else if (!DeleteFileW((dir + name).c_str()))
        RemoveDirectoryW((dir + name).c_str());  // a link to a folder
    } while (FindNextFileW(h, &e));
    FindClose(h);
  }
  SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(dir.c_str());
}
}  // namespace

void RemoveTree(const std::wstring& path) {
  std::wstring full = pl::FullPath(path.back() == L'\\' ? path : path + L"\\");
  RemoveTreeLong(L"\\\\?\\" + full);
}

bool WriteFileData(const std::wstring& path, const std::string& content) {
  MakeDirs(path.substr(0, path.find_last_of(L'\\') + 1));
  pl::FileHandle h(CreateFileW(pl::LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  DWORD written = 0;
  return WriteFile(h.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                   nullptr) &&
         written == content.size();
}

HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  // The list ends with an empty name; a list of none is two zeros, as the shell makes it.
  size_t size = sizeof(DROPFILES) + 2 * sizeof(wchar_t);
  for (const auto& p : paths) size += (p.size() + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GHND, size);
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + sizeof(DROPFILES));
  for (const auto& p : paths) {
    std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
    out += p.size() + 1;
  }
  *out = L'\0';
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}

}  // namespace plt
