/*
 * Makes folders level by level through the ANSI calls, deletes whole trees through the wide ones,
 * and packs paths into the block that a file drop carries. RemoveTree adds the closing backslash
 * and the long-path prefix before RemoveTreeW recurses, which relies on both. None of them reports
 * a failure.
 */
#include "fsutil.h"

#include <shlobj.h>

#include <cstring>

#include "platform/text.h"

namespace plt {

void MakeDirs(const std::string& path) {
  // Starting at 3 steps over a drive root: C:\a\b gives C:\a at i = 4, then the whole path at i =
  // 6.
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

namespace {
// Wide calls with the \\?\ prefix, so that trees deeper than MAX_PATH go as well.
void RemoveTreeW(const std::wstring& dir) {
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &e);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = e.cFileName;
      if (name == L"." || name == L"..") continue;
      // A read-only entry would refuse deletion, so its attributes are cleared first.
      SetFileAttributesW((dir + name).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTreeW(dir + name + L"\\");
      else
        DeleteFileW((dir + name).c_str());
    } while (FindNextFileW(h, &e));
    FindClose(h);
  }
  SetFileAttributesW(dir.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(dir.c_str());
}
}  // namespace

void RemoveTree(const std::string& path) {
  std::string dir = path.back() == '\\' ? path : path + "\\";
  RemoveTreeW(L"\\\\?\\" + pl::ToWide(dir));
}

HDROP MakeDrop(const std::vector<std::string>& paths) {
  // The extra byte is the second NUL, which ends the list.
  size_t size = sizeof(DROPFILES) + 1;
  for (const auto& p : paths) size += p.size() + 1;
  HGLOBAL mem = GlobalAlloc(GHND, size);
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = FALSE;
  char* out = reinterpret_cast<char*>(df) + sizeof(DROPFILES);
  for (const auto& p : paths) {
    std::memcpy(out, p.c_str(), p.size() + 1);
    out += p.size() + 1;
  }
  *out = '\0';
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}

}  // namespace plt
