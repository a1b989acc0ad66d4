// Undo, on the worker: the drop to take back is found here, never on the window's thread.
// Each file the drop moved and has not yet taken back goes back, the last moved first, when
// the record's paths are sound and the file at the target is the very file moved there;
// whole or not at all and never replacing. Each gets its final line at once, so a stop, a
// crash or a kill leaves the rest to the next Ctrl+Z.
#include "common/MyCommon.h"
#include "mainform/DropMover.h"
#include "mainform/DropPaths.h"
#include "mainform/JournalFolder.h"
#include "platform/errors.h"
#include "platform/fs/folders.h"
#include "platform/fs/identity.h"
#include "platform/fs/move.h"
#include "platform/fs/pathtext.h"
#include "platform/numbers.h"
#include "platform/record.h"

namespace pl {

// What one undo asks once for many files, and the file in hand: kept from file to file, with
// the room of its buffers.
struct Mover::UndoState {
  explicit UndoState(const Journal& drop)
      : source(drop.source),
        destination(drop.destination),
        foldersSound(Normal(destination) && destination.back() == L'\\' && Normal(source) &&
                     source.back() == L'\\') {
    if (!journal::IdTime(drop.id, dropStart)) dropStart = ~0ull;
  }

  const std::wstring source, destination;  // the drop's folders, as its journal names them
  const bool foldersSound;
  ULONGLONG dropStart = 0;  // when the drop began, to the second
  // The last folders found free of links, the volume of the last source root, the
  // destination's volume.
  std::wstring sourceRoot;
  DWORD rootSerial = 0;
  bool rootKnown = false;
  std::wstring linkFreeTarget, linkFreeSource, ensuredSource;
  DWORD destinationSerial = 0;
  bool destinationKnown = false, destinationOk = false;

  // The file in hand: its line, and what the checks found of it.
  std::vector<std::wstring> fields;
  journal::MovedLine moved;
  std::wstring full;  // Normal's buffer
  std::wstring root, targetDir, sourceDir;
  bool sourceFolderThere = false;  // the checks just found the source's folder there
  // The file now at the target, opened as it will be moved: the very file asked about is
  // the one that goes, whatever happens at its name meanwhile.
  FileHandle file;
  // Its final line.
  journal::UndoneLine undone;
  journal::NotUndoneLine notUndone;
};

namespace {

// The root a file came back to is the one its line names: the drop's source folder, or the
// root of the drive or share the file's own source lies on, for an item from outside it. A
// line that names none is taken with the source folder only.
// A folder the drop made was made after it began: one older than the drop is someone else's,
// whatever a journal says.
bool MadeSince(const std::wstring& folder, ULONGLONG start) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExW(LongPath(folder).c_str(), GetFileExInfoStandard, &data) &&
         (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         FileTimeValue(data.ftCreationTime) >= start;
}

bool RootAccepted(const std::wstring& root, const journal::MovedLine& moved,
                  const std::wstring& sourceFolder) {
  if (moved.root.empty()) return SameFileName(root, sourceFolder);
  return SameFileName(root, moved.root) &&
         (SameFileName(root, sourceFolder) || SameFileName(root, DriveRoot(moved.source)));
}

}  // namespace

void Mover::RunUndo() {
  if (request_.journalDir.empty()) return;
  std::vector<Journal> journals = ListJournals(request_.journalDir, journals_);
  Journal* chosen = ChooseDrop(journals);
  // A drop a kill cut off is closed first, with the files of its last group written ahead
  // that had moved put on record; a journal changed since it was listed is read again.
  if (chosen && ((!chosen->closed && CloseCutOff(*chosen)) || !StillAsListed(*chosen))) {
    if (journals_) journals_->byName.clear();
    journals = ListJournals(request_.journalDir, journals_);
    chosen = ChooseDrop(journals);
  }
  if (!chosen) return;
  if (chosen->forgotten) return TellForgotten(journals, chosen);
  result_.found = DropResult::Found::Drop;
  id_ = chosen->id;
  UndoState undo(*chosen);
  LineReader reader(chosen->path);
  Scan scan = ScanJournal(reader);
  result_.record = std::make_unique<RecordWriter>(request_.logPath, chosen->path);
  progress_.total.store(static_cast<int64_t>(scan.Remaining()));
  Note(journal::UndoLine{journal::RecordTime(), id_, undo.source, undo.destination,
                         ProcessIdentity::Current()});
  try {
    UndoMoves(reader, scan, undo);
  } catch (const EAbort&) {
    result_.stopped = true;
    Note(journal::StoppedLine{});
  }
  CloseRecord(journal::UndoEndLine{id_, Count(progress_.moved), Count(progress_.skipped),
                                   scan.Remaining(), Elapsed()});
}

// Said once for this drop and every older one no longer kept: history ends here.
void Mover::TellForgotten(std::vector<Journal>& journals, Journal* chosen) {
  result_.found = DropResult::Found::Forgotten;
  RecordLock lock(request_.logPath);
  for (Journal* j = chosen; j != journals.data() + journals.size(); ++j)
    if (j->forgotten && !j->told && j->owner.SameUser(ProcessIdentity::Current())) {
      AppendLines(j->path, journal::Line(journal::ToldLine{journal::RecordTime()}));
      j->told = true;
    }
  result_.offer = OfferOf(ChooseDrop(journals));
}

// The drop's part of its journal, read backwards: each moved line not yet finished, and
// the folders the drop made.
void Mover::UndoMoves(LineReader& reader, Scan& scan, UndoState& undo) {
  std::string line;
  ULONGLONG at = 0;
  size_t n = static_cast<size_t>(scan.moved);
  reader.SeekBack(scan.dropEnd);
  while (n > 0 && reader.Previous(line, at)) {
    const journal::Kind kind = journal::KindOf(line);
    if (kind == journal::Kind::Folder) {
      RemoveMadeFolder(line, undo);
      continue;
    }
    if (kind != journal::Kind::Moved || scan.done[--n]) continue;
    UndoFile(line, n, undo);
    scan.done[n] = true;
  }
  // The folders made before the first file moved.
  while (reader.Previous(line, at))
    if (journal::KindOf(line) == journal::Kind::Folder) RemoveMadeFolder(line, undo);
}

// The index-th moved line: its file goes back, or stays with why, and the line that
// finishes it is written.
void Mover::UndoFile(const std::string& line, size_t index, UndoState& undo) {
  const bool whole = journal::Parse(line, undo.moved, undo.fields);
  const std::wstring& target = undo.moved.target;
  const std::wstring& source = undo.moved.source;
  progress_.SetInHand(target);
  if (MoverHook) MoverHook(target, MoverStep::Move);
  if (control_.Stopping()) throw EAbort();
  DWORD error = 0;
  const wchar_t* reason = Refusal(whole, undo);
  if (!reason) reason = WhatIsThere(undo, error);
  if (!reason) reason = MoveBack(undo, error);
  undo.file.reset();
  if (!reason) {
    progress_.moved.fetch_add(1, std::memory_order_relaxed);
    journal::UndoneLine& done = undo.undone;
    done.target = target;
    done.source = source;
    done.index = index;
    result_.record->AddLine(journal::Write(line_, done));
  } else {
    progress_.skipped.fetch_add(1, std::memory_order_relaxed);
    journal::NotUndoneLine& stays = undo.notUndone;
    stays.target = target;
    stays.source = source;
    stays.reason = reason;
    stays.error = error;
    stays.index = index;
    result_.record->AddLine(journal::Write(line_, stays));
  }
}

// Why the record's paths and folders keep the file where it is; null when they allow it
// back. What is at the target is asked when it is opened to move.
const wchar_t* Mover::Refusal(bool whole, UndoState& undo) {
  const journal::MovedLine& moved = undo.moved;
  if (!whole || !moved.stamp || !moved.id) return L"record";
  const std::wstring &source = moved.source, &target = moved.target;
  if (!undo.foldersSound || !Normal(source, undo.full) || !Normal(target, undo.full)) return L"path";
  // The target lies in the destination, the source in the source folder or at the root of
  // its drive or share, with the same path below each (compared in place, and the parts
  // built in kept buffers: this runs for every file).
  const std::wstring& destination = undo.destination;
  const size_t d = destination.size();
  if (target.size() <= d ||
      CompareStringOrdinal(target.data(), static_cast<int>(d), destination.data(),
                           static_cast<int>(d), TRUE) != CSTR_EQUAL)
    return L"outside";
  const size_t relative = target.size() - d;  // the path below the destination
  if (source.size() <= relative ||
      source.compare(source.size() - relative, relative, target, d, relative) != 0)
    return L"outside";
  std::wstring& root = undo.root;
  root.assign(source, 0, source.size() - relative);
  if (!SameFileName(root, undo.source) && !SameFileName(root, DriveRoot(source))) return L"outside";
  undo.targetDir.assign(target, 0, FilePathLength(target));
  undo.sourceDir.assign(source, 0, FilePathLength(source));
  if (undo.targetDir != undo.linkFreeTarget) {
    if (!NoLinkBelow(destination, target, undo.linkFreeTarget)) return L"link";
    undo.linkFreeTarget = undo.targetDir;
  }
  undo.sourceFolderThere = false;
  if (undo.sourceDir != undo.linkFreeSource || root != undo.sourceRoot) {
    if (!NoLinkBelow(root, source, root == undo.sourceRoot ? undo.linkFreeSource : L"",
                     &undo.sourceFolderThere))
      return L"link";
    undo.linkFreeSource = undo.sourceDir;
  }
  if (root != undo.sourceRoot) {
    undo.sourceRoot = root;
    undo.rootKnown = GetVolumeSerial(root, undo.rootSerial) && DirectoryExists(root);
  }
  if (!undo.rootKnown || undo.rootSerial != moved.sourceVolume) return L"volume";
  // With no link on the way, the target is on the destination's volume.
  if (!undo.destinationKnown) {
    undo.destinationKnown = true;
    undo.destinationOk = GetVolumeSerial(destination, undo.destinationSerial);
  }
  if (!undo.destinationOk || undo.destinationSerial != moved.volume) return L"volume";
  // A drive's or share's root only for a line that names it as its own.
  if (!RootAccepted(root, moved, undo.source)) return L"outside";
  return nullptr;
}

// The file at the target, opened: why it stays, or null when it is the very file moved
// there (volume, id, size and last write).
const wchar_t* Mover::WhatIsThere(UndoState& undo, DWORD& error) {
  FileIdentity now;
  error = OpenFileToMove(undo.moved.target, undo.file, now, &moveHint_);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    error = 0;
    return L"gone";
  }
  if (error) return L"refused";
  const FileStamp& was = *undo.moved.stamp;
  if ((now.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      now.id != FileNumber{*undo.moved.id, 0} || now.stamp.size != was.size || now.stamp.written != was.written)
    return L"changed";  // the handle is closed with every file's
  return nullptr;
}

// The opened file back to its source; why not, or null when it went.
const wchar_t* Mover::MoveBack(UndoState& undo, DWORD& error) {
  try {
    // The source's folders are made below its recorded root only: the root is there.
    // Files of one folder share it: it is made once for them, unless the checks that
    // passed found it there.
    if (undo.sourceDir != undo.ensuredSource) {
      if (!undo.sourceFolderThere)
        if (const DWORD made = EnsureFolder(undo.sourceDir))
          throw EInOutError(static_cast<int>(made), undo.sourceDir);
      undo.ensuredSource = undo.sourceDir;
    }
    switch (MoveOpenFile(undo.file, undo.moved.target, undo.moved.source, &moveHint_, &control_)) {
      case MoveOutcome::Stopped: throw EAbort();
      case MoveOutcome::TargetExists: return L"exists";
      case MoveOutcome::FolderInTheWay: return L"folder";
      case MoveOutcome::Moved: break;
    }
  } catch (const EInOutError& e) {
    error = static_cast<DWORD>(e.ErrorCode);
    return L"refused";
  }
  return nullptr;
}

// The empty folders the drop made go as their lines are met: every file moved into one
// comes after its line, so by then all of them have been taken back. The folders above
// one were mostly just found free of links, for its files.
void Mover::RemoveMadeFolder(const std::string& line, UndoState& undo) {
  journal::FolderLine made;
  if (!journal::Parse(line, made)) return;
  const std::wstring& folder = made.path;
  const std::wstring& destination = undo.destination;
  if (undo.foldersSound && Normal(folder) && folder.size() > destination.size() &&
      SameFileName(folder.substr(0, destination.size()), destination) &&
      NoLinkBelow(destination, ExcludeTrailingDelim(folder), undo.linkFreeTarget) &&
      MadeSince(folder, undo.dropStart) && RemoveDirectoryW(LongPath(folder).c_str()))
    Note(journal::RemovedLine{folder});
}

}  // namespace pl
