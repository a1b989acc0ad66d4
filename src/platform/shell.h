// The shell calls the program makes: dropped files, the folder chooser's item lists and
// starting programs. The shell library is loaded on the first of them.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

namespace pl::shell {

UINT DroppedCount(HDROP drop);
// The whole path: a path cut short could name another file.
std::wstring DroppedPath(HDROP drop, UINT index);
void FinishDrop(HDROP drop);

PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info);
HRESULT DesktopLocation(HWND owner, PIDLIST_ABSOLUTE* list);
// Empty when the item is not a file-system folder.
std::wstring PathOfList(PCIDLIST_ABSOLUTE list);
void Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
             const wchar_t* dir, int show);

}  // namespace pl::shell
