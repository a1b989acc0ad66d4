// A drop handed from a starting process to a window already open on the same pair of
// folders: the names go over in a WM_COPYDATA block that the window reads as outside input.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace pl {

// The block's mark (COPYDATASTRUCT::dwData) and the most it may hold: a command line is at
// most 32,767 characters.
constexpr ULONG_PTR kHandOverMark = 0x504C4431;
constexpr size_t kHandOverMaxBytes = 256 * 1024;
// The message that asks a window whether it is this program's; it answers this.
const wchar_t kHandOverQueryName[] = L"PathLeap-take-drop-1";
constexpr LRESULT kHandOverAnswer = 0x504C;

struct HandOver {
  std::wstring source, destination;
  std::vector<std::wstring> names;
};
// Source, destination and names, each ended by a zero, then one more zero.
std::wstring HandOverBlock(const HandOver& drop);
// False for a block of the wrong size or form: nothing of it is taken.
bool ReadHandOver(const void* data, size_t bytes, HandOver& drop);
// Offers the drop to the open windows of this program, this user and this session, on this
// desktop; true when one of them took it.
bool HandOverDrop(const HandOver& drop);
// At the start, with /D: the drop goes to an open window of the pair where there is one.
bool HandOverStartDrop();

}  // namespace pl
