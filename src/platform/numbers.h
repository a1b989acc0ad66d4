// The 64-bit values Windows hands over in two halves.
#pragma once
#include <windows.h>

namespace pl {

inline ULONGLONG Join64(DWORD high, DWORD low) {
  return (static_cast<ULONGLONG>(high) << 32) | low;
}
// 100 ns since 1601.
inline ULONGLONG FileTimeValue(const FILETIME& t) {
  return Join64(t.dwHighDateTime, t.dwLowDateTime);
}

}  // namespace pl
