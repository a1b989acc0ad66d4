#include "platform/shell.h"

#include "platform/system_functions.h"

namespace pl::shell {

UINT DroppedCount(HDROP drop) {
  const auto query = System().dragQueryFile;
  return query ? query(drop, 0xFFFFFFFF, nullptr, 0) : 0;
}

std::wstring DroppedPath(HDROP drop, UINT index) {
  const auto query = System().dragQueryFile;
  if (!query) return std::wstring();
  UINT length = query(drop, index, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  length = query(drop, index, &path[0], length + 1);
  path.resize(wcsnlen(path.c_str(), length));  // a damaged list never gives a name with a zero
  return path;
}

std::vector<std::wstring> DroppedPaths(HDROP drop, size_t limit) {
  std::vector<std::wstring> paths;
  const UINT count = DroppedCount(drop);
  for (UINT i = 0; i < count && paths.size() < limit; ++i) {
    std::wstring path = DroppedPath(drop, i);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

void FinishDrop(HDROP drop) {
  if (const auto finish = System().dragFinish) finish(drop);
}

PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info) {
  const auto browse = System().browseForFolder;
  return browse ? browse(&info) : nullptr;
}

HRESULT DesktopLocation(HWND owner, PIDLIST_ABSOLUTE* list) {
  const auto locate = System().specialFolderLocation;
  return locate ? locate(owner, CSIDL_DESKTOP, list) : E_FAIL;
}

std::wstring PathOfList(PCIDLIST_ABSOLUTE list) {
  // A path of any length: the call that takes a buffer size, else the classic one.
  const auto pathEx = System().pathFromListEx;
  const auto pathClassic = System().pathFromList;
  std::wstring path(32768, L'\0');
  if (!pathEx || !pathEx(list, &path[0], static_cast<DWORD>(path.size()), GPFIDL_DEFAULT)) {
    path.assign(MAX_PATH, L'\0');
    if (!pathClassic || !pathClassic(list, &path[0])) return std::wstring();
  }
  path.resize(wcslen(path.c_str()));
  return path;
}

void Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
             const wchar_t* dir, int show) {
  if (const auto execute = System().shellExecute) execute(owner, verb, file, params, dir, show);
}

}  // namespace pl::shell
