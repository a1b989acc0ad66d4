#include "platform/system_functions.h"

#include <string>

namespace pl {

namespace {

SystemFunctions g_functions;
bool g_coreResolved = false, g_librariesResolved = false;

template <typename Fn>
void Find(HMODULE library, const char* name, Fn& fn) {
  fn = library ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)))
               : nullptr;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* file) {
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(system, n) + L"\\" + file).c_str());
}

void ResolveSystemFunctions() {
  if (g_coreResolved) return;
  g_coreResolved = true;
  SystemFunctions& f = g_functions;
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  Find(kernel, "CopyFile2", f.copyFile2);
  const HMODULE nt = GetModuleHandleW(L"ntdll.dll");
  Find(nt, "NtQueryDirectoryFile", f.queryDirectoryFile);
  Find(nt, "NtQueryInformationFile", f.queryInformationFile);
  Find(nt, "RtlNtStatusToDosError", f.statusToError);
  Find(nt, "NtCreateFile", f.createFile);
  Find(nt, "NtSetInformationFile", f.setInformationFile);
  const HMODULE user = GetModuleHandleW(L"user32.dll");
  Find(user, "GetDpiForWindow", f.getDpiForWindow);
  Find(user, "ShutdownBlockReasonCreate", f.shutdownBlockReasonCreate);
  Find(user, "ShutdownBlockReasonDestroy", f.shutdownBlockReasonDestroy);
}

void ResolveLibraryFunctions() {
  if (g_librariesResolved) return;
  g_librariesResolved = true;
  SystemFunctions& f = g_functions;
  const HMODULE shell = LoadSystemLibrary(L"shell32.dll");
  Find(shell, "DragQueryFileW", f.dragQueryFile);
  Find(shell, "DragFinish", f.dragFinish);
  Find(shell, "SHBrowseForFolderW", f.browseForFolder);
  Find(shell, "SHGetSpecialFolderLocation", f.specialFolderLocation);
  Find(shell, "SHGetPathFromIDListEx", f.pathFromListEx);
  Find(shell, "SHGetPathFromIDListW", f.pathFromList);
  Find(shell, "ShellExecuteW", f.shellExecute);
  Find(shell, "SHFileOperationW", f.fileOperation);
  Find(shell, "SHQueryRecycleBinW", f.queryRecycleBin);
  const HMODULE dialogs = LoadSystemLibrary(L"comdlg32.dll");
  Find(dialogs, "ChooseColorW", f.chooseColor);
  Find(dialogs, "ChooseFontW", f.chooseFont);
  Find(LoadSystemLibrary(L"shlwapi.dll"), "AssocQueryStringW", f.assocQueryString);
}

const SystemFunctions& System() { return g_functions; }

}  // namespace pl
