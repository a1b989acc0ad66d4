// The copy across volumes behind a move: the system's copy where it has one, the program's
// own otherwise, onto a hidden temporary name, then renamed into place before the source
// goes.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // GetFinalPathNameByHandleW: the path a file has now, a rename of a folder above it
  // included (Wine keeps the path the file was opened by).
  std::function<DWORD(HANDLE file, LPWSTR path, DWORD size, DWORD flags)> finalPath;
};
CopyCalls CopySystem();
// nullptr puts the system's calls back. Set only while no move runs.
void SetCopyCalls(const CopyCalls* calls);

// The move of a file onto another volume, as MoveFileWhole describes it. The source is
// opened once, a link as itself, and must be the file `expected` (when given) names: its id
// where known, its size and last write. It is copied from that handle (the program's own
// copy, which holds it against renames and deletion meanwhile; the system's copies a link as
// a link) and deleted through it, only while its name still leads to it unchanged; otherwise
// nothing moves (Replaced). `checked` (when given) is a handle on the source that was
// checked already: the file is opened again through it, never by its name, and it is closed.
MoveOutcome CopyAcrossVolumes(const std::wstring& from, const std::wstring& to,
                              const MoveControl* control, FileIdentity* copied,
                              const FileIdentity* expected = nullptr,
                              FileHandle* checked = nullptr);

// The sources of a folder's copies across volumes, deleted together. A move that holds its
// source (MoveControl::holdSource) ends with its copy under the target's name and the source
// still there, open, unchanged and undeletable by others; FinishHeldMoves then deletes the
// sources after one look at where their folder is (a held file cannot leave its folder, so
// while the folder is where their names say, so is each of them), each only while it is
// unchanged, and looks each name up again after its deletion, as CopyAcrossVolumes does.
struct HeldCopy;
struct HeldCopyEnd {
  void operator()(HeldCopy* held) const;  // closes both, deleting nothing
};
struct HeldMove {
  std::unique_ptr<HeldCopy, HeldCopyEnd> held;  // empty: the move ended on its own
  // After FinishHeldMoves: Moved, or Replaced with the copy taken back; `error` not 0: the
  // source would not go, its copy was taken back, and the error names it.
  MoveOutcome outcome = MoveOutcome::Moved;
  DWORD error = 0;
};
// All of one folder, their folder held in `control`'s folders since before the first of
// them was opened.
void FinishHeldMoves(std::vector<HeldMove>& moves, const MoveControl* control);

// A copy of a file that leaves the source as it is, on any volume: made as the copy above
// is (never replacing, under a hidden temporary name, renamed into place), with the copy's
// own creation time and no deletion. `copied` (when given) gets the copy's identity.
MoveOutcome CopyKeepingSource(const std::wstring& from, const std::wstring& to,
                              const MoveControl* control, FileIdentity* copied,
                              const FileIdentity* expected = nullptr);

}  // namespace pl
