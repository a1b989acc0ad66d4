// The system's functions that not every Windows has, or whose libraries only some commands
// need. Each is looked up once, at start-up, before any thread is made; the rest of the
// program only reads this table, so no lookup can race (the release build does not guard
// function statics across threads).
#pragma once
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

namespace pl {

// How the native calls report their end.
struct IoStatus {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};

struct SystemFunctions {
  // kernel32, Windows 8 and later; where it is missing the program copies the bytes itself.
  HRESULT(WINAPI* copyFile2)(PCWSTR from, PCWSTR to, COPYFILE2_EXTENDED_PARAMETERS* params) =
      nullptr;
  // ntdll: listings with file ids but without short names, and a file's id without a round
  // trip to the volume.
  LONG(WINAPI* queryDirectoryFile)(HANDLE file, HANDLE event, void* apc, void* context,
                                   IoStatus* io, void* buffer, ULONG length, int what,
                                   BOOLEAN single, void* mask, BOOLEAN restart) = nullptr;
  LONG(WINAPI* queryInformationFile)(HANDLE file, IoStatus* io, void* info, ULONG length,
                                     int what) = nullptr;
  ULONG(WINAPI* statusToError)(LONG status) = nullptr;
  // ntdll: names looked up inside a folder held open, the folder's path not resolved again
  // for each of its files. The attributes are OBJECT_ATTRIBUTES.
  LONG(WINAPI* createFile)(HANDLE* file, ACCESS_MASK access, void* attributes, IoStatus* io,
                           LARGE_INTEGER* allocation, ULONG fileAttributes, ULONG share,
                           ULONG disposition, ULONG options, void* ea, ULONG eaLength) = nullptr;
  LONG(WINAPI* setInformationFile)(HANDLE file, IoStatus* io, void* info, ULONG length,
                                   int what) = nullptr;
  // user32: a window's own density (Windows 10) and the reason shown at shutdown (Vista).
  UINT(WINAPI* getDpiForWindow)(HWND window) = nullptr;
  BOOL(WINAPI* shutdownBlockReasonCreate)(HWND window, LPCWSTR reason) = nullptr;
  BOOL(WINAPI* shutdownBlockReasonDestroy)(HWND window) = nullptr;
  // shell32 and comdlg32, loaded once the window is up.
  decltype(&DragQueryFileW) dragQueryFile = nullptr;
  decltype(&DragFinish) dragFinish = nullptr;
  decltype(&SHBrowseForFolderW) browseForFolder = nullptr;
  decltype(&SHGetSpecialFolderLocation) specialFolderLocation = nullptr;
  decltype(&SHGetPathFromIDListEx) pathFromListEx = nullptr;
  decltype(&SHGetPathFromIDListW) pathFromList = nullptr;
  decltype(&ShellExecuteW) shellExecute = nullptr;
  decltype(&SHFileOperationW) fileOperation = nullptr;
  decltype(&SHQueryRecycleBinW) queryRecycleBin = nullptr;
  decltype(&ChooseColorW) chooseColor = nullptr;
  decltype(&ChooseFontW) chooseFont = nullptr;
  // shlwapi: the program the shell gives a kind of file.
  HRESULT(WINAPI* assocQueryString)(DWORD flags, int what, LPCWSTR assoc, LPCWSTR extra,
                                    LPWSTR out, DWORD* outLength) = nullptr;
};

// At entry, before any window or thread: the functions of the libraries every process has
// loaded. A second call does nothing.
void ResolveSystemFunctions();
// Once the window is up, still before the first thread: the shell's and the common dialogs'
// libraries, which would only delay the window, loaded and their functions looked up. A
// second call does nothing.
void ResolveLibraryFunctions();
const SystemFunctions& System();

// The library of that file name in the system folder, or null.
HMODULE LoadSystemLibrary(const wchar_t* file);

}  // namespace pl
