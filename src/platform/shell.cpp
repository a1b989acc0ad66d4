#include "platform/shell.h"

#include "platform/system_library.h"

namespace pl::shell {

namespace {

template <typename Fn>
Fn ShellFunction(const char* name) {
  return SystemFunction<kShellLibrary, Fn>(name);
}

decltype(&DragQueryFileW) DragQuery() {
  static const auto query = ShellFunction<decltype(&DragQueryFileW)>("DragQueryFileW");
  return query;
}

}  // namespace

UINT DroppedCount(HDROP drop) {
  const auto query = DragQuery();
  return query ? query(drop, 0xFFFFFFFF, nullptr, 0) : 0;
}

std::wstring DroppedPath(HDROP drop, UINT index) {
  const auto query = DragQuery();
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

// Under Wine the shell library takes milliseconds to load: loaded once the window is up,
// it does not hold up the first drop's names, nor the cursor over the window. Only the
// library: the functions are looked up on the window's thread, whose statics they are.
void ReadyForDrops() { LoadSystemLibrary(kShellLibrary); }

void FinishDrop(HDROP drop) {
  static const auto finish = ShellFunction<decltype(&DragFinish)>("DragFinish");
  if (finish) finish(drop);
}

PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info) {
  static const auto browse = ShellFunction<decltype(&SHBrowseForFolderW)>("SHBrowseForFolderW");
  return browse ? browse(&info) : nullptr;
}

HRESULT DesktopLocation(HWND owner, PIDLIST_ABSOLUTE* list) {
  static const auto locate =
      ShellFunction<decltype(&SHGetSpecialFolderLocation)>("SHGetSpecialFolderLocation");
  return locate ? locate(owner, CSIDL_DESKTOP, list) : E_FAIL;
}

std::wstring PathOfList(PCIDLIST_ABSOLUTE list) {
  // A path of any length: the call that takes a buffer size, else the classic one.
  static const auto pathEx =
      ShellFunction<decltype(&SHGetPathFromIDListEx)>("SHGetPathFromIDListEx");
  static const auto pathClassic =
      ShellFunction<decltype(&SHGetPathFromIDListW)>("SHGetPathFromIDListW");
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
  static const auto execute = ShellFunction<decltype(&ShellExecuteW)>("ShellExecuteW");
  if (execute) execute(owner, verb, file, params, dir, show);
}

}  // namespace pl::shell
