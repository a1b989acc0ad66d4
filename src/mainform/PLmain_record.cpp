// The record of drops (PathLeap.log beside the settings file) and undo, which reads it back.
//
// Lines, tab-separated, in UTF-8:
//   drop     time  source  destination  id        a drop begins
//   moved    source  target  size  last-write    a file moved
//   exists   source  target                      not moved: a file was at the target
//   left     path                                passed over (dot name, hidden or system
//                                                folder, link, folder that cannot be listed)
//   folder   path                                a target folder the drop made
//   partial  path                                a copy across volumes is about to start
//   failed   text / stopped                      what ended the drop early
//   end      id  counts  left:N                  the drop ended
//   undo     time  id  source  destination       the drop "id" is being undone
//   undone / notundone  target  source [why]     a file moved back, or not
//   removed  path                                an empty folder the drop had made
//   undoend  id  counts
#include <algorithm>
#include <set>

#include "common/MyCommon.h"
#include "mainform/PLmain.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/record.h"
#include "platform/text.h"
#include "rules/intread.h"

namespace pl {

DropJob::DropJob() = default;
DropJob::~DropJob() = default;

namespace {

std::wstring Two(int v) { return (v < 10 ? L"0" : L"") + DecimalText<wchar_t>(v); }

bool ReadNumber(const std::wstring& text, ULONGLONG& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<ULONGLONG>(c - L'0');
  }
  return true;
}

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder) {
  return !folder.empty() && path.size() > folder.size() &&
         LowerCase(path.substr(0, folder.size())) == LowerCase(folder);
}

// A drop as the record tells it.
struct RecordedDrop {
  std::wstring id, source, destination;
  std::vector<DropJob::Moved> moves;
  std::vector<std::wstring> folders;
};

// The latest drop that moved something and has not been undone; false when there is none.
// Lines that do not read as the program writes them are passed over.
bool LatestUndoable(const std::vector<std::vector<std::wstring>>& lines, RecordedDrop& found) {
  std::vector<RecordedDrop> drops;
  std::set<std::wstring> undone;
  bool inDrop = false;
  for (const auto& f : lines) {
    if (f[0] == L"drop" && f.size() >= 5 && !f[4].empty()) {
      drops.push_back({f[4], f[2], f[3], {}, {}});
      inDrop = true;
    } else if (f[0] == L"undo" && f.size() >= 3) {
      undone.insert(f[2]);
      inDrop = false;
    } else if (f[0] == L"end" || f[0] == L"undoend") {
      inDrop = false;
    } else if (inDrop && f[0] == L"moved" && f.size() >= 5) {
      DropJob::Moved m{f[1], f[2], {}};
      if (ReadNumber(f[3], m.stamp.size) && ReadNumber(f[4], m.stamp.written))
        drops.back().moves.push_back(std::move(m));
    } else if (inDrop && f[0] == L"folder" && f.size() >= 2) {
      drops.back().folders.push_back(f[1]);
    }
  }
  for (auto d = drops.rbegin(); d != drops.rend(); ++d) {
    if (d->moves.empty() || undone.count(d->id)) continue;
    found = std::move(*d);
    return true;
  }
  return false;
}

// A moved file as the record names it may move back only when it is what the program
// moved there: the target lies in the drop's destination, the source ends with the same
// path below it, and the file at the target still has the size and last write it had.
bool MayMoveBack(const DropJob::Moved& m, const std::wstring& destination) {
  if (!StartsWithFolder(m.target, destination)) return false;
  const std::wstring tail = m.target.substr(destination.size());
  if (m.source.size() <= tail.size() + 1 ||
      m.source.compare(m.source.size() - tail.size(), tail.size(), tail) != 0 ||
      m.source[m.source.size() - tail.size() - 1] != L'\\')
    return false;
  FileStamp now;
  return GetFileStamp(m.target, now) && now == m.stamp && FileExists(m.target);
}

// The process that named a temporary copy is still at work on it.
bool OwnerRuns(const std::wstring& partial) {
  const DWORD pid = PartialCopyOwner(partial);
  if (pid == 0 || pid == GetCurrentProcessId()) return false;
  KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, pid));
  return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

std::wstring NewJobId() {
  static unsigned counter = 0;
  SYSTEMTIME t;
  GetLocalTime(&t);
  return DecimalText<wchar_t>(t.wYear) + Two(t.wMonth) + Two(t.wDay) + L"-" + Two(t.wHour) +
         Two(t.wMinute) + Two(t.wSecond) + L"-" + DecimalText<wchar_t>(GetCurrentProcessId()) +
         L"-" + DecimalText<wchar_t>(++counter);
}

std::wstring RecordTime() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return DecimalText<wchar_t>(t.wYear) + L"-" + Two(t.wMonth) + L"-" + Two(t.wDay) + L" " +
         Two(t.wHour) + L":" + Two(t.wMinute) + L":" + Two(t.wSecond);
}

std::wstring TForm1::RecordPath() const {
  return ExtractFilePath(SettingsFileName()) + L"PathLeap.log";
}

void TForm1::UpdateUndoItem() { popU->Enabled = undoable_ && !Edit1.Visible(); }

void TForm1::RecordedDropCheck() {
  RecordedDrop latest;
  undoable_ = LatestUndoable(RecordFile::ReadAll(RecordPath()), latest);
  UpdateUndoItem();
}

void TForm1::ReadRecordAtStart() {
  const auto lines = RecordFile::ReadAll(RecordPath());
  // A temporary copy the record names and that is still there was cut off with its
  // program: only a name the program gives its copies is ever removed.
  for (const auto& f : lines) {
    if (f[0] != L"partial" || f.size() < 2 || !IsPartialCopyName(f[1])) continue;
    if (FileExists(f[1]) && !OwnerRuns(f[1])) {
      SetFileAttributesW(LongPath(f[1]).c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(LongPath(f[1]).c_str());
    }
  }
  RecordedDrop latest;
  undoable_ = LatestUndoable(lines, latest);
  UpdateUndoItem();
}

// The undo waits its turn like a drop; which drop it takes back is read from the record
// when it starts, so that a drop running meanwhile, or an undo before it, counts.
void TForm1::popUClick(void*) {
  if (Edit1.Visible()) return;
  auto job = std::make_unique<DropJob>();
  job->kind = DropJob::Undo;
  waiting_.push_back(std::move(job));
  StartNextDrop();
}

bool TForm1::PrepareUndo(DropJob& job) {
  RecordedDrop latest;
  if (!LatestUndoable(RecordFile::ReadAll(RecordPath()), latest)) return false;
  job.id = latest.id;
  job.source = latest.source;
  job.destination = latest.destination;
  job.undoMoves = std::move(latest.moves);
  job.undoFolders = std::move(latest.folders);
  job.record = std::make_unique<RecordFile>(RecordPath());
  return true;
}

// Runs on the worker: each file the drop moved goes back, the last moved first, whole or
// not at all and never replacing; then the empty folders the drop made are removed.
void TForm1::RunUndo(DropJob& job) {
  if (BeginJob(job)) Note({L"undo", RecordTime(), job.id, job.source, job.destination});
  try {
    for (auto m = job.undoMoves.rbegin(); m != job.undoMoves.rend(); ++m) {
      job.SetInHand(m->target);
      if (MoverHook) MoverHook(m->target, MoverStep::Move);
      if (drop_.control.Stopping()) throw EAbort();
      bool back = false;
      std::wstring why;
      if (MayMoveBack(*m, job.destination)) {
        try {
          EnsureFolder(ExtractFilePath(m->source));
          const MoveOutcome outcome =
              MoveFileWhole(m->target, m->source, &drop_.moveHint, &drop_.control);
          if (outcome == MoveOutcome::Stopped) throw EAbort();
          back = outcome == MoveOutcome::Moved;
          if (!back) why = L"exists";
        } catch (const EInOutError& e) {
          why = WithFinalPeriod(e.Message());
        }
      } else {
        why = L"changed";
      }
      (back ? job.moved : job.skipped).fetch_add(1, std::memory_order_relaxed);
      if (back)
        Note({L"undone", m->target, m->source});
      else
        Note({L"notundone", m->target, m->source, why});
    }
    for (auto f = job.undoFolders.rbegin(); f != job.undoFolders.rend(); ++f)
      if (StartsWithFolder(*f, job.destination) && RemoveDirectoryW(LongPath(*f).c_str()))
        Note({L"removed", *f});
  } catch (const EAbort&) {
    job.stopped = true;
    Note({L"stopped"});
  }
  if (job.record) {
    Note({L"undoend", job.id, CountsText(job.kind, job.moved, job.skipped)});
    job.record->Close();
  }
}

}  // namespace pl
