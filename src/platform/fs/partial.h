// The names of the temporary copies a move across volumes makes.
#pragma once
#include <windows.h>

#include <string>

namespace pl {

// The name of the temporary copy of a move across volumes: hidden beside the target, and
// unique to this move, so that it never meets a file the program did not make.
std::wstring PartialCopyName(const std::wstring& target);
// Names for a group of copies chosen ahead: `count` numbers are kept for them, the first
// returned; the name of the one numbered n, given at `time` (100 ns since 1601, UTC) to the
// process `pid`, is the name PartialCopyName would have given it.
ULONGLONG ReservePartialNames(size_t count);
std::wstring PartialCopyNameOf(const std::wstring& target, DWORD pid, ULONGLONG time,
                               ULONGLONG n);
// A name PartialCopyName could have given, and the process it gave it to (0: no such name).
bool IsPartialCopyName(const std::wstring& path);
DWORD PartialCopyOwner(const std::wstring& path);
// The same with when the name was given (100 ns since 1601, UTC); false for no such name.
bool ReadPartialCopyName(const std::wstring& path, DWORD& owner, ULONGLONG& named);

}  // namespace pl
