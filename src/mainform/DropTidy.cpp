// The start-up clean-up, on the worker before the first drop: temporary copies that a
// process cut off left are removed (never one of a process still running, this one
// included), a job cut off is closed so that later starts need not read it again, old drops
// leave, and what Ctrl+Z would take back is found. What reading a drop needs is loaded here
// too, off the window's thread.
#include <algorithm>

#include "mainform/DropMover.h"
#include "mainform/DropPaths.h"
#include "mainform/JournalFolder.h"
#include "platform/fs/folders.h"
#include "platform/fs/move.h"
#include "platform/fs/partial.h"
#include "platform/fs/pathtext.h"
#include "platform/record.h"

namespace pl {

namespace {

// What a journal whose job was cut off says of it, read through.
struct CutOff {
  ULONGLONG moved = 0, exists = 0, left = 0;
  bool ownerRuns = true;  // the process that wrote the last header still runs
  bool inUndo = false;    // and that header began an undo
};

bool Runs(const ProcessIdentity& owner) { return owner.pid == 0 || owner.Running(); }

// Only a name the program gives its copies is ever removed.
void RemovePartial(const std::string& line) {
  journal::PartialLine partial;
  if (!journal::Parse(line, partial)) return;
  const std::wstring& path = partial.path;
  if (IsPartialCopyName(path) && Normal(path) && FileExists(path)) {
    SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(LongPath(path).c_str());
  }
}

// False when the worker is told to stop midway: closing, the next start tidies.
bool ReadCutOff(const Journal& j, const MoveControl& control, CutOff& cut) {
  LineReader reader(j.path);
  std::string line;
  ULONGLONG at = 0;
  journal::DropLine drop;
  journal::UndoLine undo;
  while (reader.Next(line, at)) {
    if (control.Stopping()) return false;
    switch (journal::KindOf(line)) {
      // Both headers name who wrote what follows.
      case journal::Kind::Drop:
        cut.ownerRuns = Runs(journal::Parse(line, drop) ? drop.owner : ProcessIdentity());
        cut.inUndo = false;
        break;
      case journal::Kind::Undo:
        cut.ownerRuns = Runs(journal::Parse(line, undo) ? undo.owner : ProcessIdentity());
        cut.inUndo = true;
        break;
      case journal::Kind::Moved: ++cut.moved; break;
      case journal::Kind::Exists: ++cut.exists; break;
      case journal::Kind::Left: ++cut.left; break;
      case journal::Kind::Partial:
        if (!cut.ownerRuns) RemovePartial(line);
        break;
      default: break;
    }
  }
  return true;
}

// Closed for good: counts as far as the journal tells, no duration (it was cut off). What
// an undo leaves is counted as every undo counts it: each file once, with what passes
// still to be taken back.
std::string ClosingLines(const Journal& j, const CutOff& cut) {
  const std::string stopped = journal::Line(journal::StoppedLine{});
  if (cut.inUndo) {
    LineReader reader(j.path);
    return stopped + journal::Line(journal::UndoEndLine{
                         j.id, std::nullopt, std::nullopt, ScanJournal(reader).Remaining(),
                         std::nullopt});
  }
  return stopped +
         journal::Line(journal::EndLine{j.id, cut.moved, cut.exists, cut.left, std::nullopt});
}

}  // namespace

void Mover::RunTidy() {
  if (request_.journalDir.empty()) return;
  TakeOverJournals(EarlierJournalFolder(request_.logPath), request_.journalDir);
  for (const Journal& j : ListJournals(request_.journalDir, journals_)) {
    if (j.closed || !j.valid) continue;
    CutOff cut;
    if (!ReadCutOff(j, control_, cut)) return;
    if (cut.ownerRuns) continue;
    RecordLock lock(request_.logPath, request_.journalDir);
    if (lock.Held()) AppendLines(j.path, ClosingLines(j, cut));
  }
  RecordLock lock(request_.logPath, request_.journalDir);
  std::vector<Journal> journals = ListJournals(request_.journalDir, journals_);
  if (lock.Held()) Prune(journals);
  result_.offer = OfferOf(ChooseDrop(journals));
}

}  // namespace pl
