// Moving a file whole or not at all, never replacing one: a rename on one volume, a copy
// and the source's deletion across volumes.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fs/identity.h"
#include "platform/fs/infolder.h"
#include "platform/handles.h"

namespace pl {

// What one move teaches the next: files of one folder moved into one folder all cross volumes
// once one has, and for them the rename that would fail is not tried again.
struct MoveHint {
  bool crossesVolumes = false;
  std::wstring fromFolder, toFolder;
  // Where the caller names them: a walked tree, whose folders all lie on its volume (the
  // walk passes links and mounted folders by), and the folder it goes below. Once one of its
  // files crosses volumes, every one does, whatever its folder.
  std::wstring fromTree, toTree;
  bool treeCrosses = false;
  // The paths each rename is given, built in room kept from the move before.
  std::wstring longFrom, longTo;
  std::vector<char> renameInfo;
};

struct HeldMove;

// What a move running on a worker thread is told and tells back.
struct MoveControl {
  // Set from another thread to stop: a copy in flight is cut off and its temporary copy
  // deleted. Read and written only through the Interlocked calls.
  volatile LONG* stop = nullptr;
  // How far the copy across volumes in hand has come, in percent; -1 while none runs.
  std::atomic<int>* percent = nullptr;
  // Called just before a copy across volumes starts, with the name of its temporary copy.
  std::function<void(const std::wstring& from, const std::wstring& partial)> beforeCopy;
  // The temporary name such a copy is to take, where one was chosen ahead (empty: one is
  // made as the copy starts).
  std::function<std::wstring(const std::wstring& to)> partialName;
  // Called during such a copy, after each part of the file but the last.
  std::function<void(const std::wstring& from)> copying;
  // The target's folder was made by this job and held nothing then: a target's name is not
  // looked for before its copy there (a file that came meanwhile is found by the rename into
  // place, which never replaces).
  bool targetFolderMade = false;
  // Where given, the folders a copy across volumes works in are held for the files that
  // follow in them (MoveFolders).
  MoveFolders* folders = nullptr;
  // Where given, a move across volumes by the program's own copy leaves its source held
  // there, its deletion to FinishHeldMoves (copy.h); any other move ends as it would.
  HeldMove* holdSource = nullptr;
  bool Stopping() const { return stop && InterlockedCompareExchange(stop, 0, 0) != 0; }
};

// FolderInTheWay: a folder stands where the file would go; nothing was moved. Replaced:
// across volumes, the source was not the file expected, or its name came to lead to another
// file (or a link) while it was copied: nothing was moved, and its copy was taken back.
enum class MoveOutcome { Moved, TargetExists, FolderInTheWay, Stopped, Replaced };

// Moves a file whole or not at all, never replacing one. On one volume: one rename. Onto
// another: a hidden temporary copy beside the target (made by the system's copy where it
// has one), flushed, given the source's times and attributes, renamed into place, and only
// then the source deleted; a source that will not go takes its copy back. A file at the
// target gives TargetExists, with no byte copied; a stop during a copy gives Stopped, with
// the source untouched and no copy left. Every other failure raises EInOutError naming the
// file, and leaves nothing new under the target's name.
// Across volumes, `copied` (when given) gets the identity of the copy now at the target,
// and `expected` (when given) is what the source must be (CopyAcrossVolumes).
MoveOutcome MoveFileWhole(const std::wstring& from, const std::wstring& to,
                          MoveHint* hint = nullptr, const MoveControl* control = nullptr,
                          FileIdentity* copied = nullptr, const FileIdentity* expected = nullptr);

// A file opened to be moved as the very file it is: `identity` is read through the handle
// the move then renames through, so nothing can take its place in between. 0, or why it
// could not be opened or read. A link is opened as itself, a folder as a folder.
DWORD OpenFileToMove(const std::wstring& path, FileHandle& file, FileIdentity& identity,
                     MoveHint* hint);
// The file so opened moved as MoveFileWhole moves `from`; across volumes it is copied from
// that very file, opened again through the handle (which is then closed), and must still be
// `expected` (when given).
MoveOutcome MoveOpenFile(FileHandle& file, const std::wstring& from, const std::wstring& to,
                         MoveHint* hint, const MoveControl* control,
                         const FileIdentity* expected = nullptr);

// The steps the rename and the copy across volumes share.
namespace movestep {
bool IsExistsError(DWORD err);
// A move the system refused: the file, and where it was to go when the refusal can lie on
// the target's side (no access, a write-protected or full volume) and the file is still there.
EInOutError RefusedMove(DWORD err, const std::wstring& from, const std::wstring& to);
// A target folder that went away since it was made is made again for the file that found
// it missing; true when it was, and the failed step is worth one more try.
bool RemadeTargetFolder(DWORD error, const std::wstring& to);
// The rename's request in `buffer`, never replacing: to `name`, a full path, or a name in the
// folder `root` (when given).
FILE_RENAME_INFO* RenameInfo(std::vector<char>& buffer, const std::wstring& name, HANDLE root);
// A rename through the open handle: no second lookup of the file, and never replacing.
DWORD RenameOpenFile(HANDLE h, const std::wstring& to, MoveHint* hint = nullptr);
}  // namespace movestep

}  // namespace pl
