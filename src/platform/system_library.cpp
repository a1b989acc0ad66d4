/*
 * Loads a library by its full path in the system folder, so no other folder is searched for it.
 */
#include "platform/system_library.h"

#include <string>

namespace pl {

HMODULE LoadSystemLibrary(const wchar_t* file) {
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(system, n) + L"\\" + file).c_str());
}

}  // namespace pl
