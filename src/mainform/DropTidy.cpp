// The start-up clean-up, on the worker before the first drop: a job cut off is closed so that
// later starts need not read it again, with the files its last group written ahead had
// moved put on record, and the temporary copies it left removed (only while no process of
// its journal runs, this one included); old drops leave, and what Ctrl+Z would take back is
// found. What reading a drop needs is loaded here too, off the window's thread.
#include <algorithm>

#include "common/MyCommon.h"
#include "mainform/DropMover.h"
#include "mainform/DropPaths.h"
#include "mainform/JournalFolder.h"
#include "platform/fs/folders.h"
#include "platform/fs/identity.h"
#include "platform/fs/listing.h"
#include "platform/fs/move.h"
#include "platform/fs/partial.h"
#include "platform/fs/pathtext.h"
#include "platform/owner.h"
#include "platform/record.h"

namespace pl {

namespace {

// A group written ahead holds at most this many lines; a longer run of planned lines is no
// group of this program's, and none of it is put on record.
constexpr size_t kMostPlanned = 4096;

// What a journal whose job was cut off says of it, read through.
struct CutOff {
  ULONGLONG moved = 0, exists = 0, left = 0;
  bool ownerRuns = true;  // the process that wrote the last header still runs
  bool anyRuns = false;   // a process of any of its headers still runs
  bool inUndo = false;    // and that header began an undo
  ProcessIdentity owner;  // who wrote the last header
  // Temporary copies found there, removed once no process of the journal is known to run.
  std::vector<std::wstring> partials;
};

bool Runs(const ProcessIdentity& owner) { return owner.pid == 0 || owner.Running(); }

// A path below a folder, sound and with no link on the way.
bool Inside(const std::wstring& path, const std::wstring& folder) {
  return Normal(path) && Normal(folder) && folder.back() == L'\\' &&
         path.size() > folder.size() && SameFileName(path.substr(0, folder.size()), folder) &&
         NoLinkBelow(folder, path);
}

// Only a copy of that journal's process is removed: the name the program gives one, for that
// process since it started, inside the folder it copies into (the destination for a drop,
// the source for an undo).
bool MayRemove(const std::wstring& path, const Journal& j, const CutOff& cut) {
  DWORD pid = 0;
  ULONGLONG named = 0;
  if (!ReadPartialCopyName(path, pid, named) || cut.owner.pid == 0 || pid != cut.owner.pid ||
      named < cut.owner.start)
    return false;
  return Inside(path, cut.inUndo ? j.source : j.destination) && FileExists(path);
}

void NotePartial(const std::wstring& path, const Journal& j, CutOff& cut) {
  if (MayRemove(path, j, cut)) cut.partials.push_back(path);
}

void RemovePartials(const CutOff& cut) {
  if (cut.anyRuns) return;
  for (const std::wstring& path : cut.partials) {
    SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(LongPath(path).c_str());
  }
}

void Header(const ProcessIdentity& owner, bool undo, CutOff& cut) {
  cut.owner = owner;
  cut.ownerRuns = Runs(owner);
  cut.anyRuns = cut.anyRuns || cut.ownerRuns;
  cut.inUndo = undo;
}

// One line of the journal, read forward.
void ReadLine(const std::string& line, const Journal& j, CutOff& cut) {
  journal::DropLine drop;
  journal::UndoLine undo;
  journal::PartialLine partial;
  switch (journal::KindOf(line)) {
    // Both headers name who wrote what follows.
    case journal::Kind::Drop:
      Header(journal::Parse(line, drop) ? drop.owner : ProcessIdentity(), false, cut);
      break;
    case journal::Kind::Undo:
      Header(journal::Parse(line, undo) ? undo.owner : ProcessIdentity(), true, cut);
      break;
    case journal::Kind::Moved:
    case journal::Kind::Copied: ++cut.moved; break;
    case journal::Kind::Exists: ++cut.exists; break;
    case journal::Kind::Left: ++cut.left; break;
    case journal::Kind::Partial:
      if (journal::Parse(line, partial)) NotePartial(partial.path, j, cut);
      break;
    default: break;
  }
}

// False when the worker is told to stop midway: closing, the next start tidies.
bool ReadCutOff(const Journal& j, const MoveControl& control, CutOff& cut) {
  LineReader reader(j.path);
  std::string line;
  ULONGLONG at = 0;
  while (reader.Next(line, at)) {
    if (control.Stopping()) return false;
    ReadLine(line, j, cut);
  }
  return true;
}

// A copy drop's file: copied after all when the file at its target has the size and last
// write planned, is another file than its source, which is still there as planned, and was
// made (born, or renamed into place) since its group was written ahead, give or take the
// coarse clocks of file systems: a file that stood there before the drop was not.
constexpr ULONGLONG kClockSlack = 2 * 10000000ull;  // 2 s in 100 ns

bool CopiedAfterAll(journal::MovedLine& m, const FileIdentity& now, ULONGLONG groupTime) {
  FileIdentity source;
  if (!GetFileIdentity(m.source, source) || !(source.stamp == *m.stamp) || source.id == now.id)
    return false;
  FileHandle target(CreateFileW(LongPath(m.target).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  FILE_BASIC_INFO basic;
  if (!target || !GetFileInformationByHandleEx(target.get(), FileBasicInfo, &basic, sizeof basic))
    return false;
  const ULONGLONG since = groupTime > kClockSlack ? groupTime - kClockSlack : 0;
  if (static_cast<ULONGLONG>(basic.CreationTime.QuadPart) < since &&
      static_cast<ULONGLONG>(basic.ChangeTime.QuadPart) < since)
    return false;
  m.id = now.id.low;
  m.idHigh = now.id.high;
  m.created = now.created;
  return true;
}

// A file of the last group written ahead that has no line of its own: moved after all when it
// is at its target as the very file planned (a rename keeps its id; a copy has its own, and
// counts once its source is gone). Then its line is the moved line it would have had.
bool MovedAfterAll(journal::PlannedLine& p, const Journal& j, ULONGLONG groupTime) {
  journal::MovedLine& m = p.moved;
  FileIdentity now;
  if (!m.stamp || !Inside(m.target, j.destination) || !Normal(m.source) ||
      !GetFileIdentity(m.target, now) ||
      (now.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      !(now.stamp == *m.stamp))
    return false;
  if (j.copy) return CopiedAfterAll(m, now, groupTime);
  if (m.id && now.id == FileNumber{*m.id, m.idHigh.value_or(0)}) return true;
  // A copy only between volumes known apart: elsewhere another file of that size and time
  // could be taken for it.
  if (m.volume == m.sourceVolume || m.volume == 0 || m.sourceVolume == 0 ||
      EntryAttributes(m.source) != INVALID_FILE_ATTRIBUTES || !now.id.Known())
    return false;
  m.id = now.id.low;
  return true;
}

// The files of the last group a killed drop wrote ahead that have no line in its journal:
// those it had moved, as moved lines; the copies it had not finished, to be removed.
std::string MovedOfGroup(const Journal& j, CutOff& cut) {
  std::string lines, line;
  LineReader reader(AheadFileOf(j.path));
  ULONGLONG at = 0;
  journal::AheadLine head;
  // Read only when it is this user's own, as the journal is.
  if (!reader.Ok() || !OwnedByCurrentUser(reader.Handle()) || !reader.Next(line, at) || !journal::Parse(line, head) || head.count > kMostPlanned)
    return lines;
  // The files before the group, and those of it that came before the kill, have their line.
  const ULONGLONG had = cut.moved + cut.exists;
  journal::PlannedLine p;
  for (ULONGLONG k = 0; k < head.count && reader.Next(line, at); ++k) {
    if (head.before + k < had || !journal::Parse(line, p)) continue;
    if (MovedAfterAll(p, j, head.time)) {
      lines += j.copy ? journal::Line(journal::CopiedLine{p.moved}) : journal::Line(p.moved);
      ++cut.moved;
    } else {
      const ULONGLONG n = head.first + k;
      NotePartial(PartialCopyNameOf(p.moved.target, cut.owner.pid, head.time, n), j, cut);
    }
  }
  return lines;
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
         journal::Line(journal::EndLine{j.id, cut.moved, cut.exists, cut.left, std::nullopt, std::nullopt, std::nullopt});
}

// What a drop wrote ahead stays only while its journal is open: one a process killed just
// after its journal's last line, or of a drop no longer kept, goes.
void RemoveLeftAhead(const std::wstring& journalDir, const std::vector<Journal>& journals) {
  const std::wstring folder = ExcludeTrailingDelim(journalDir) + L".ahead\\";
  constexpr wchar_t kSuffix[] = L".ahead";
  constexpr size_t kSuffixLength = sizeof kSuffix / sizeof kSuffix[0] - 1;
  DirListing listing(folder);
  DirEntry entry;
  while (listing.Next(entry)) {
    const std::wstring& name = entry.name;
    if (entry.IsFolder() || name.size() <= kSuffixLength ||
        name.compare(name.size() - kSuffixLength, kSuffixLength, kSuffix) != 0)
      continue;
    const std::wstring id = name.substr(0, name.size() - kSuffixLength);
    const auto j = std::find_if(journals.begin(), journals.end(),
                                [&](const Journal& k) { return k.id == id; });
    // A drop makes its journal before it writes ahead: one listed since has its journal.
    if (j == journals.end() ? !FileExists(journalDir + id + L".log")
                            : j->closed && j->valid && !j->owner.Running())
      DeleteFileW(LongPath(folder + name).c_str());
  }
}

}  // namespace

bool Mover::CloseCutOff(const Journal& j) {
  CutOff cut;
  if (!ReadCutOff(j, control_, cut) || cut.ownerRuns) return false;
  // Written in one append with the closing lines: a kill now leaves the journal as it was.
  const std::string moved = cut.inUndo ? std::string() : MovedOfGroup(j, cut);
  {
    RecordLock lock(request_.logPath, request_.journalDir);
    if (!lock.Held()) return false;
    AppendLines(j.path, moved + ClosingLines(j, cut));
  }
  RemovePartials(cut);
  if (!cut.anyRuns) DeleteFileW(LongPath(AheadFileOf(j.path)).c_str());
  return true;
}

void Mover::RunTidy() {
  if (request_.journalDir.empty()) return;
  TakeOverJournals(EarlierJournalFolder(request_.logPath), request_.journalDir);
  for (const Journal& j : ListJournals(request_.journalDir, journals_)) {
    if (j.closed || !j.valid) continue;
    CloseCutOff(j);
    if (control_.Stopping()) return;
  }
  RecordLock lock(request_.logPath, request_.journalDir);
  std::vector<Journal> journals = ListJournals(request_.journalDir, journals_);
  if (lock.Held()) {
    Prune(journals);
    RemoveLeftAhead(request_.journalDir, journals);
  }
  NoteOffers(journals);
}

}  // namespace pl
