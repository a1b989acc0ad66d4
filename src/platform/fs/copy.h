// The copy across volumes behind a move: the system's copy where it has one, the program's
// own otherwise, onto a hidden temporary name, then renamed into place before the source
// goes.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/fs/move.h"

namespace pl {

// The calls a copy across volumes makes that only Windows itself can show: the system's
// copy, and setting the copy's times and attributes. The real ones are found at start-up;
// tests put doubles that keep their contracts in their place.
struct CopyCalls {
  // CopyFile2 (Windows 8 and later); empty where the system has none, and the program
  // copies the bytes itself.
  std::function<HRESULT(PCWSTR from, PCWSTR to, COPYFILE2_EXTENDED_PARAMETERS* params)> copyFile2;
  std::function<BOOL(HANDLE file, FILE_INFO_BY_HANDLE_CLASS what, void* info, DWORD size)>
      setFileInformation;
};
CopyCalls CopySystem();
// nullptr puts the system's calls back. Set only while no move runs.
void SetCopyCalls(const CopyCalls* calls);

// The move of a file onto another volume, as MoveFileWhole describes it.
MoveOutcome CopyAcrossVolumes(const std::wstring& from, const std::wstring& to,
                              const MoveControl* control, FileIdentity* copied);

}  // namespace pl
