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

// The library named by File, loaded once, on the first call.
template <const wchar_t* File>
HMODULE SystemLibrary() {
  static const HMODULE library = LoadSystemLibrary(File);
  return library;
}

template <const wchar_t* File, typename Fn>
Fn SystemFunction(const char* name) {
  return LibraryFunction<Fn>(SystemLibrary<File>(), name);
}

inline constexpr wchar_t kShellLibrary[] = L"shell32.dll";
inline constexpr wchar_t kDialogLibrary[] = L"comdlg32.dll";
inline constexpr wchar_t kUserLibrary[] = L"user32.dll";

}  // namespace pl
