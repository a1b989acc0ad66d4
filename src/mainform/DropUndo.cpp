// Undo, on the worker: the drop to take back is found here, never on the window's thread.
// Each file the drop moved and has not yet taken back goes back, the last moved first, when
// the record's paths are sound and the file at the target is the very file moved there;
// whole or not at all and never replacing. Each gets its final line at once, so a stop, a
// crash or a kill leaves the rest to the next Ctrl+Z.
#include <cwchar>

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
#include "platform/shell.h"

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
  // destination's volume; why either could not be asked (0: it was).
  std::wstring sourceRoot;
  DWORD rootSerial = 0, rootError = 0;
  std::wstring linkFreeTarget, linkFreeSource, ensuredSource;
  DWORD destinationSerial = 0, destinationError = 0;
  bool destinationKnown = false, destinationOk = false;
  bool withoutNumbersNamed = false;  // the destination's volume is named in the closing words

  // The file in hand: its line, and what the checks found of it.
  std::vector<std::wstring> fields;
  journal::MovedLine moved;
  std::wstring full;  // Normal's buffer
  std::wstring root, targetDir, sourceDir;
  bool sourceFolderThere = false;  // the checks just found the source's folder there
  // The file now at the target, opened as it will be moved: the very file asked about is
  // the one that goes, whatever happens at its name meanwhile; and what the check read of it.
  FileHandle file;
  FileIdentity atTarget;
  // Its final line.
  journal::UndoneLine undone;
  journal::NotUndoneLine notUndone;
};

namespace {

// A folder the drop made was made after it began: one older than the drop is someone else's,
// whatever a journal says.
bool MadeSince(const std::wstring& folder, ULONGLONG start) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetFileAttributesExW(LongPath(folder).c_str(), GetFileExInfoStandard, &data) &&
         (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         FileTimeValue(data.ftCreationTime) >= start;
}

// The root a file came back to is the one its line names: the drop's source folder, or the
// root of the drive or share the file's own source lies on, for an item from outside it. A
// line that names none is taken with the source folder only.
bool RootAccepted(const std::wstring& root, const journal::MovedLine& moved,
                  const std::wstring& sourceFolder) {
  if (moved.root.empty()) return SameFileName(root, sourceFolder);
  return SameFileName(root, moved.root) &&
         (SameFileName(root, sourceFolder) || SameFileName(root, DriveRoot(moved.source)));
}

}  // namespace

void Mover::RunUndo() {
  if (request_.journalDir.empty()) return;
  Journal drop;
  if (!TakeUpDrop(drop)) return;
  UndoState undo(drop);
  // Each file is asked for its number as the drop asked it at the same volume.
  NarrowNumbersScope width(GetVolumeRules(undo.destination).numbersFit64);
  LineReader reader(drop.path);
  Scan scan = ScanJournal(reader);
  result_.record = std::make_unique<RecordWriter>(request_.logPath, drop.path);
  progress_.total.store(static_cast<int64_t>(scan.Remaining()));
  try {
    UndoMoves(reader, scan, undo);
  } catch (const EAbort&) {
    result_.stopped = true;
    Note(journal::StoppedLine{});
  }
  CloseRecord(journal::UndoEndLine{id_, Count(progress_.moved), Count(progress_.skipped),
                                   scan.Remaining(), Elapsed()});
}

// The drop to take back, chosen under the record's lock and its undo's first line written
// before the lock goes: another window that asks meanwhile finds the undo under way. False
// when there is none to take up now, with what the window is to say instead.
bool Mover::TakeUpDrop(Journal& drop) {
  // A drop a kill cut off is closed first (under the lock, taken for that alone), with the
  // files of its last group written ahead that had moved put on record.
  {
    std::vector<Journal> journals = ListJournals(request_.journalDir, journals_);
    Journal* chosen = Choose(journals);
    if (chosen && !chosen->closed && CloseCutOff(*chosen) && journals_) journals_->byName.clear();
  }
  RecordLock lock(request_.logPath, request_.journalDir);
  std::vector<Journal> journals = ListJournals(request_.journalDir, journals_);
  Journal* chosen = Choose(journals);
  // A journal changed since it was listed is read again; one that cannot be opened now is
  // named below by what its earlier reading knew.
  if (chosen && !chosen->unreadable && LineReader(chosen->path).Ok() && !StillAsListed(*chosen)) {
    if (journals_) journals_->byName.clear();
    journals = ListJournals(request_.journalDir, journals_);
    chosen = Choose(journals);
  }
  if (!chosen) {
    NoteOffers(journals);
    return false;
  }
  // One chosen from the history that is still being dropped is left to its drop.
  if (!request_.undoId.empty() && !chosen->closed && !UndoneElsewhere(*chosen)) return false;
  if (chosen->forgotten) {
    TellForgotten(journals, chosen, lock.Held());
    return false;
  }
  if (UndoneElsewhere(*chosen)) {
    result_.found = DropResult::Found::Elsewhere;
    NoteOffers(journals);
    return false;
  }
  // Known from an earlier reading, it may be held by another program since.
  if (chosen->unreadable || !LineReader(chosen->path).Ok()) {
    TellUnreadable(journals, chosen);
    return false;
  }
  result_.found = DropResult::Found::Drop;
  result_.named = OfferOf(chosen);  // what comes back, as the item named it
  id_ = chosen->id;
  progress_.SetUndoing(id_);
  const std::string header = journal::Line(journal::UndoLine{
      journal::RecordTime(), id_, chosen->source, chosen->destination, ProcessIdentity::Current()});
  if (!AppendLines(chosen->path, header)) result_.recordFailed = true;
  if (!request_.logPath.empty()) {
    if (!lock.Held()) {
      // The readable record is not to be written now: its line waits with the late ones.
      RecordWriter late(request_.logPath, std::wstring());
      late.AddLine(header);
      late.Close();
    } else if (!AppendLines(request_.logPath, header)) {
      result_.recordFailed = true;
    }
  }
  drop = std::move(*chosen);
  return true;
}

// The drop named by the request, this user's own on this machine; else the one Ctrl+Z takes.
Journal* Mover::Choose(std::vector<Journal>& journals) {
  if (request_.undoId.empty()) return ChooseDrop(journals, Pair());
  for (Journal& j : journals)
    if (j.id == request_.undoId && j.valid && j.owner.SameUser(ProcessIdentity::Current()))
      return &j;
  return nullptr;
}

// Said once for this drop and every older one no longer kept: history ends here. In every
// window: the record says it once, each window's memory for itself.
void Mover::TellForgotten(std::vector<Journal>& journals, Journal* chosen, bool locked) {
  result_.found = DropResult::Found::Forgotten;
  for (Journal* j = chosen; j != journals.data() + journals.size(); ++j)
    if (j->forgotten && j->owner.SameUser(ProcessIdentity::Current())) {
      if (!j->told && locked)
        AppendLines(j->path, journal::Line(journal::ToldLine{journal::RecordTime()}));
      j->told = true;
      ToldHere(*j);
    }
  NoteOffers(journals);
}

// Named as far as it is known. One that is damaged is named once in each window, and
// Ctrl+Z then goes on to the drop before it; one held by another program, each time until
// it is let go.
void Mover::TellUnreadable(std::vector<Journal>& journals, Journal* chosen) {
  result_.found = DropResult::Found::Unreadable;
  chosen->unreadable = true;
  result_.named = OfferOf(chosen);
  if (chosen->damaged) ToldHere(*chosen);
  NoteOffers(journals);
}

void Mover::ToldHere(Journal& j) {
  j.toldHere = true;
  if (journals_) journals_->told.insert(j.path);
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
    if ((kind != journal::Kind::Moved && kind != journal::Kind::Copied) || scan.done[--n]) continue;
    scan.done[n] = UndoFile(line, n, undo);
  }
  // The folders made before the first file moved.
  while (reader.Previous(line, at))
    if (journal::KindOf(line) == journal::Kind::Folder) RemoveMadeFolder(line, undo);
}

// The index-th moved line: its file goes back, or stays with why, and the line that
// finishes it is written; false when it stays for a reason that passes, and is still to be
// taken back.
bool Mover::UndoFile(const std::string& line, size_t index, UndoState& undo) {
  const bool whole = journal::Parse(line, undo.moved, undo.fields);
  const bool copy = journal::KindOf(line) == journal::Kind::Copied;
  const std::wstring& target = undo.moved.target;
  const std::wstring& source = undo.moved.source;
  progress_.SetInHand(target);
  if (MoverHook) MoverHook(target, MoverStep::Move);
  if (control_.Stopping()) throw EAbort();
  DWORD error = 0;
  const wchar_t* reason = Refusal(whole, undo, error);
  if (!reason) reason = WhatIsThere(undo, error);
  if (!reason) reason = copy ? RecycleCopy(undo, error) : MoveBack(undo, error);
  undo.file.reset();
  // An undo cut off by a kill may have put it back without its line reaching the disk:
  // this undo did not, and does not count it.
  const bool backBefore = !copy && reason && std::wcscmp(reason, L"gone") == 0 && AlreadyBack(undo);
  if (!reason || backBefore) {
    if (backBefore)
      progress_.total.fetch_sub(1, std::memory_order_relaxed);
    else
      progress_.moved.fetch_add(1, std::memory_order_relaxed);
    journal::UndoneLine& done = undo.undone;
    done.target = target;
    done.source = source;
    done.index = index;
    result_.record->AddLine(journal::Write(line_, done));
    return true;
  }
  progress_.skipped.fetch_add(1, std::memory_order_relaxed);
  journal::NotUndoneLine& stays = undo.notUndone;
  stays.target = target;
  stays.source = source;
  stays.reason = reason;
  stays.error = error;
  stays.index = index;
  result_.record->AddLine(journal::Write(line_, stays));
  if (!StaysForNow(stays.reason, error)) return true;
  ++result_.notYet;
  return false;
}

// The file no longer at the target is at the source, as it was moved: its size and last
// write, and on one volume its id, which a rename keeps.
bool Mover::AlreadyBack(const UndoState& undo) {
  const journal::MovedLine& moved = undo.moved;
  FileIdentity there;
  if (!GetFileIdentity(moved.source, there) ||
      (there.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  if (!(there.stamp == *moved.stamp)) return false;
  return moved.volume != moved.sourceVolume ||
         there.id == FileNumber{*moved.id, moved.idHigh.value_or(0)};
}

// Why the record's paths and folders keep the file where it is; null when they allow it
// back. What is at the target is asked when it is opened to move. `error` names a volume
// or a root that could not be reached.
const wchar_t* Mover::Refusal(bool whole, UndoState& undo, DWORD& error) {
  const journal::MovedLine& moved = undo.moved;
  if (!whole || !moved.stamp || !moved.id) return L"record";
  const std::wstring &source = moved.source, &target = moved.target;
  if (!undo.foldersSound || !Normal(source) || !Normal(target) || ReadAsAnother(target, undo.full))
    return L"path";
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
    undo.rootError = VolumeOf(root, undo.rootSerial);
  }
  if (undo.rootError) {
    error = undo.rootError;
    return L"volume";
  }
  if (undo.rootSerial != moved.sourceVolume) return L"volume";
  // With no link on the way, the target is on the destination's volume.
  if (!undo.destinationKnown) {
    undo.destinationKnown = true;
    undo.destinationError = VolumeOf(destination, undo.destinationSerial);
  }
  if (undo.destinationError) {
    error = undo.destinationError;
    return L"volume";
  }
  if (undo.destinationSerial != moved.volume) return L"volume";
  // A drive's or share's root only for a line that names it as its own.
  if (!RootAccepted(root, moved, undo.source)) return L"outside";
  return nullptr;
}

// The volume of a folder that is there; else why not (its volume, or the folder itself,
// not there).
DWORD Mover::VolumeOf(const std::wstring& folder, DWORD& serial) {
  if (!GetVolumeSerial(folder, serial)) {
    const DWORD error = GetLastError();
    return error ? error : ERROR_PATH_NOT_FOUND;
  }
  return DirectoryExists(folder) ? 0 : ERROR_PATH_NOT_FOUND;
}

// The file at the target, opened: why it stays, or null when it is the very file moved
// there (volume, id, size and last write).
const wchar_t* Mover::WhatIsThere(UndoState& undo, DWORD& error) {
  FileIdentity& now = undo.atTarget;
  error = OpenFileToMove(undo.moved.target, undo.file, now, &moveHint_);
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    error = 0;
    return L"gone";
  }
  if (error) return L"refused";
  const journal::MovedLine& moved = undo.moved;
  const FileStamp& was = *moved.stamp;
  if ((now.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      now.stamp.size != was.size || now.stamp.written != was.written)
    return L"changed";  // the handle is closed with every file's
  if (moved.noUniqueId) return WithoutNumber(now, undo);
  // A 64-bit id of an old line is never the lower half of a wider one.
  if (now.id != FileNumber{*moved.id, moved.idHigh.value_or(0)}) return L"changed";
  return nullptr;
}

// Only where the volume still gives the file no unique id: a line cannot make a volume
// that has them be checked without them.
const wchar_t* Mover::WithoutNumber(const FileIdentity& now, UndoState& undo) {
  if (now.id.Unique() || !undo.moved.created || now.created != *undo.moved.created)
    return L"changed";
  if (!undo.withoutNumbersNamed) {
    undo.withoutNumbersNamed = true;
    // The folder the volume is mounted at, as the user knows it.
    wchar_t volume[MAX_PATH + 1];
    const bool named =
        GetVolumePathNameW(undo.destination.c_str(), volume, MAX_PATH + 1) &&
        wcsncmp(volume, L"\\\\?\\", 4) != 0;
    result_.checkedWithoutIds.push_back(named ? std::wstring(volume) : DriveRoot(undo.destination));
  }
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
    // Across volumes the copy back is made from the very file checked, as it was checked.
    switch (MoveOpenFile(undo.file, undo.moved.target, undo.moved.source, &moveHint_, &control_,
                         &undo.atTarget)) {
      case MoveOutcome::Stopped: throw EAbort();
      case MoveOutcome::TargetExists: return L"exists";
      case MoveOutcome::FolderInTheWay: return L"folder";
      case MoveOutcome::Replaced: return L"replaced";
      case MoveOutcome::Moved: break;
    }
  } catch (const EInOutError& e) {
    error = static_cast<DWORD>(e.ErrorCode);
    return L"refused";
  }
  return nullptr;
}

// A copy goes into the Recycle Bin, never for good, and only while it is the very file copied
// (checked through the handle held open meanwhile) and its source is still there, another
// file than the copy: a source is never what goes. Where its volume keeps no Recycle Bin
// the copy stays, and the tooltip says so.
const wchar_t* Mover::RecycleCopy(UndoState& undo, DWORD& error) {
  const std::wstring& target = undo.moved.target;
  FileIdentity source;
  if (!GetFileIdentity(undo.moved.source, source) ||
      (source.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return L"nosource";
  if (SameFileName(FullPath(undo.moved.source), FullPath(target)) ||
      (source.id.Known() && source.id == undo.atTarget.id && undo.moved.volume == undo.moved.sourceVolume))
    return L"path";
  shell::RecycleBin& bin = shell::Recycler();
  if (!bin.Has(target)) {
    ++result_.notRecycled;
    return L"norecycle";
  }
  error = bin.Recycle(target);
  if (!error && FileAttributes(target) != INVALID_FILE_ATTRIBUTES) error = ERROR_ACCESS_DENIED;
  return error ? L"refused" : nullptr;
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
