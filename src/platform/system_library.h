// Libraries that only some commands need are loaded from the system folder on first use:
// at start-up they would only delay the window.
#pragma once
#include <windows.h>

namespace pl {

// The library of that file name in the system folder, or null.
HMODULE LoadSystemLibrary(const wchar_t* file);

template <typename Fn>
Fn LibraryFunction(HMODULE library, const char* name) {
  if (!library) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace pl
