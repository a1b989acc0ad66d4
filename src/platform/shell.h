// The shell calls the program makes: dropped files, the folder chooser's item lists and
// starting programs, through the functions looked up at start-up.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pl::shell {

UINT DroppedCount(HDROP drop);
// The whole path: a path cut short could name another file.
std::wstring DroppedPath(HDROP drop, UINT index);
// The names of a drop, at most `limit`; an empty name (a list with no names can read as
// one) is left out.
std::vector<std::wstring> DroppedPaths(HDROP drop, size_t limit = SIZE_MAX);
void FinishDrop(HDROP drop);

PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info);
HRESULT DesktopLocation(HWND owner, PIDLIST_ABSOLUTE* list);
// Empty when the item is not a file-system folder.
std::wstring PathOfList(PCIDLIST_ABSOLUTE list);
void Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
             const wchar_t* dir, int show);

}  // namespace pl::shell
