// The record of drops and undo. Every line goes to the readable record (PathLeap.log) and to
// the journal of its drop: one file per drop in the folder PathLeap.drops beside it, which
// undo and the start-up clean-up read. Old drops leave by count and age, whole.
//
// The kinds of line and their fields are listed in the README ("The record").
#include <algorithm>
#include <map>

#include "common/MyCommon.h"
#include "mainform/DropWorker.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/record.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "rules/intread.h"

namespace pl {

namespace {

constexpr size_t kKeepDrops = 20;
constexpr ULONGLONG kKeepAge = 7ull * 24 * 3600 * 10000000;  // in 100 ns
constexpr ULONGLONG kKeepBytes = 256ull * 1024 * 1024;
constexpr size_t kKeepForgotten = 200;  // drops no longer kept, still named when reached

std::wstring Two(int v) { return (v < 10 ? L"0" : L"") + DecimalText<wchar_t>(v); }

bool ReadNumber(const std::wstring& text, ULONGLONG& value) {
  if (text.empty() || text.size() > 20) return false;
  value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    const ULONGLONG next = value * 10 + static_cast<ULONGLONG>(c - L'0');
    if (next / 10 != value) return false;
    value = next;
  }
  return true;
}

bool StartsWith(const std::string& line, const char* kind) {
  const size_t n = strlen(kind);
  return line.size() > n && line.compare(0, n, kind) == 0 && line[n] == '\t';
}

ULONGLONG Now() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// A drop's name: when it began (UTC, to the millisecond) and which process ran it. Names
// sort by time.
std::wstring NewJobId() {
  static std::atomic<unsigned> counter{0};
  SYSTEMTIME t;
  GetSystemTime(&t);
  const std::wstring ms = DecimalText<wchar_t>(1000 + t.wMilliseconds).substr(1);
  return DecimalText<wchar_t>(t.wYear) + Two(t.wMonth) + Two(t.wDay) + L"-" + Two(t.wHour) +
         Two(t.wMinute) + Two(t.wSecond) + ms + L"-" +
         DecimalText<wchar_t>(GetCurrentProcessId()) + L"-" + DecimalText<wchar_t>(++counter);
}

// When a drop so named began; false for a name not made by NewJobId.
bool IdTime(const std::wstring& id, ULONGLONG& time) {
  if (id.size() < 18 || id[8] != L'-') return false;
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
      if (id[i] < L'0' || id[i] > L'9') return -1;
      v = v * 10 + (id[i] - L'0');
    }
    return v;
  };
  SYSTEMTIME t{};
  const int parts[] = {num(0, 4), num(4, 2), num(6, 2), num(9, 2), num(11, 2), num(13, 2)};
  for (int p : parts)
    if (p < 0) return false;
  t.wYear = static_cast<WORD>(parts[0]);
  t.wMonth = static_cast<WORD>(parts[1]);
  t.wDay = static_cast<WORD>(parts[2]);
  t.wHour = static_cast<WORD>(parts[3]);
  t.wMinute = static_cast<WORD>(parts[4]);
  t.wSecond = static_cast<WORD>(parts[5]);
  FILETIME f;
  if (!SystemTimeToFileTime(&t, &f)) return false;
  time = (static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
  return true;
}

ProcessIdentity IdentityFields(const std::vector<std::wstring>& f, size_t at) {
  ProcessIdentity who;
  ULONGLONG pid = 0, start = 0;
  if (f.size() < at + 4 || !ReadNumber(f[at + 2], pid) || !ReadNumber(f[at + 3], start) ||
      pid > MAXDWORD)
    return who;
  who.machine = f[at];
  who.user = f[at + 1];
  who.pid = static_cast<DWORD>(pid);
  who.start = start;
  return who;
}

std::vector<std::wstring> WithIdentity(std::vector<std::wstring> fields) {
  const ProcessIdentity& me = ProcessIdentity::Current();
  fields.insert(fields.end(), {me.machine, me.user, DecimalText<wchar_t>(me.pid),
                               DecimalText<wchar_t>(static_cast<long long>(me.start))});
  return fields;
}

// One drop's journal as far as its first and last lines tell.
struct Journal {
  std::wstring path, id, time, source, destination;
  ULONGLONG size = 0;
  ProcessIdentity owner;
  bool valid = false;      // its first line is a drop's header with all its fields
  bool closed = false;     // its last line closes a job (else a job runs, or was cut off)
  bool forgotten = false;  // its files are no longer kept
  bool told = false;       // and a Ctrl+Z was told so
  bool countKnown = false;
  ULONGLONG remaining = 0;  // files still to be taken back, when countKnown
};

Journal ReadJournal(const std::wstring& path) {
  Journal j;
  j.path = path;
  LineReader reader(path);
  std::string first, last;
  if (!reader.FirstLine(first)) return j;
  j.size = reader.Size();
  const std::vector<std::wstring> h = SplitRecordLine(first);
  if (h.size() < 9 || h[0] != L"drop" || h[4].empty()) return j;
  j.time = h[1];
  j.source = h[2];
  j.destination = h[3];
  j.id = h[4];
  j.owner = IdentityFields(h, 5);
  j.valid = j.owner.pid != 0;
  if (!reader.LastLine(last)) return j;
  const std::vector<std::wstring> f = SplitRecordLine(last);
  if (f[0] == L"end" && f.size() >= 3) {
    j.closed = true;
    j.countKnown = ReadNumber(f[2], j.remaining);  // what it moved
  } else if (f[0] == L"undoend" && f.size() >= 5) {
    j.closed = true;
    j.countKnown = ReadNumber(f[4], j.remaining);  // what is still to be taken back
  } else if (f[0] == L"forgotten" || f[0] == L"told") {
    j.closed = j.forgotten = true;
    j.told = f[0] == L"told";
  }
  return j;
}

}  // namespace

// What the journals of one folder said when last read, each with what the folder's listing
// showed of it then. The worker keeps it from job to job: a journal with the same size,
// last write and id is not read again, so that a week of kept drops costs each job one
// listing, not a reading of every journal. Every change the program makes to a journal
// (lines added, a journal replaced by its forgotten form) changes its size or its id.
class JournalCache {
 public:
  struct Seen {
    FileStamp stamp;
    ULONGLONG id = 0;
    Journal journal;
  };
  std::wstring dir;
  std::map<std::wstring, Seen> byName;
};

std::shared_ptr<JournalCache> NewJournalCache() { return std::make_shared<JournalCache>(); }

namespace {

// The journals of a record's folder, newest first. Without a cache every journal is read.
std::vector<Journal> ListJournals(const std::wstring& dir, JournalCache* cache) {
  JournalCache none;
  if (!cache) cache = &none;
  struct Listed {
    std::wstring name;
    FileStamp stamp;
    ULONGLONG id;
  };
  std::vector<Listed> listed;
  DirListing listing(dir);
  DirEntry entry;
  while (listing.Next(entry))
    if (!entry.IsFolder() && entry.name.size() > 4 &&
        entry.name.compare(entry.name.size() - 4, 4, L".log") == 0)
      listed.push_back({entry.name, entry.stamp, entry.id});
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.name > b.name; });
  std::vector<Journal> journals;
  journals.reserve(listed.size());
  if (cache->dir != dir) {
    cache->byName.clear();
    cache->dir = dir;
  }
  std::map<std::wstring, JournalCache::Seen> seen;
  for (Listed& l : listed) {
    const auto known = cache->byName.find(l.name);
    // A volume without lasting ids (id 0) has every journal read.
    if (known != cache->byName.end() && l.id != 0 && known->second.id == l.id &&
        known->second.stamp == l.stamp)
      journals.push_back(std::move(known->second.journal));
    else
      journals.push_back(ReadJournal(dir + l.name));
    seen.emplace(std::move(l.name), JournalCache::Seen{l.stamp, l.id, journals.back()});
  }
  cache->byName = std::move(seen);
  return journals;
}

// What a journal holds for undo, read through once: how many moved lines the drop's part
// holds and where that part ends, and which of them have their final undo line. One bit
// per moved file: undo then reads the drop's part backwards, and keeps no line.
struct Scan {
  ULONGLONG moved = 0, dropEnd = 0;
  std::vector<bool> done;
  ULONGLONG Remaining() const {
    return moved - static_cast<ULONGLONG>(std::count(done.begin(), done.end(), true));
  }
};

Scan ScanJournal(LineReader& reader) {
  Scan scan;
  std::string line;
  ULONGLONG at = 0;
  bool inDrop = true;
  scan.dropEnd = reader.Size();
  while (reader.Next(line, at)) {
    if (inDrop && ((StartsWith(line, "drop") && at != 0) || StartsWith(line, "undo") ||
                   StartsWith(line, "end"))) {
      // A second header in one journal is not this drop's.
      inDrop = false;
      scan.dropEnd = at;
      scan.done.assign(static_cast<size_t>(scan.moved), false);
    } else if (inDrop && StartsWith(line, "moved")) {
      ++scan.moved;
    } else if (!inDrop && (StartsWith(line, "undone") || StartsWith(line, "notundone"))) {
      // Numbered by the drop's moved lines, all of which come before.
      const size_t tab = line.rfind('\t');
      ULONGLONG n = 0;
      if (ReadNumber(FromUtf8(line.substr(tab + 1)), n) && n < scan.moved)
        scan.done[static_cast<size_t>(n)] = true;
    }
  }
  if (inDrop) scan.done.assign(static_cast<size_t>(scan.moved), false);
  return scan;
}

// How many files of a drop are still to be taken back: from its last line, or where a job
// on it was cut off, from the whole of it.
ULONGLONG Remaining(Journal& j) {
  if (!j.countKnown) {
    LineReader reader(j.path);
    j.remaining = ScanJournal(reader).Remaining();
    j.countKnown = true;
  }
  return j.remaining;
}

// The drop Ctrl+Z takes back in this process's window: its own latest drop not yet undone;
// where it has made none, the latest of this user on this machine; where all of its own
// are undone, the latest of this user not made by another window still open. Never
// another user's or machine's, nor one another window is still at work on.
Journal* ChooseDrop(std::vector<Journal>& journals) {
  const ProcessIdentity& me = ProcessIdentity::Current();
  bool madeAny = false;
  for (Journal& j : journals)
    if (j.valid && j.owner.SameProcess(me)) {
      madeAny = true;
      if (j.closed && !j.forgotten && Remaining(j) > 0) return &j;
    }
  for (Journal& j : journals) {
    if (!j.valid || !j.owner.SameUser(me) || j.owner.SameProcess(me)) continue;
    const bool running = j.owner.Running();
    if (!j.closed && running) continue;  // another window's job in progress
    if (madeAny && running) continue;
    if (j.forgotten ? !j.told : Remaining(j) > 0) return &j;
  }
  return nullptr;
}

UndoOffer OfferOf(Journal* j) {
  UndoOffer offer;
  if (!j || j->forgotten) return offer;
  offer.any = true;
  // "2026-12-16 19:04:32" is shown as "12/16 19:04".
  offer.time = j->time.size() >= 16 ? j->time.substr(5, 2) + L"/" + j->time.substr(8, 2) +
                                          L" " + j->time.substr(11, 5)
                                    : j->time;
  offer.files = static_cast<int64_t>(Remaining(*j));
  offer.destination = j->destination;
  return offer;
}

// A drop no longer kept keeps its header, so that a Ctrl+Z that reaches it can say so.
bool Forget(const Journal& j, const std::string& tailLine) {
  std::string header;
  if (!LineReader(j.path).FirstLine(header)) return false;
  const std::wstring temporary = j.path + L".new";
  const std::string text = header + "\r\n" + tailLine;
  {
    FileHandle out(CreateFileW(LongPath(temporary).c_str(), GENERIC_WRITE, 0, nullptr,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD n = 0;
    if (!out || !WriteFile(out.get(), text.data(), static_cast<DWORD>(text.size()), &n, nullptr))
      return false;
  }
  if (MoveFileExW(LongPath(temporary).c_str(), LongPath(j.path).c_str(),
                  MOVEFILE_REPLACE_EXISTING))
    return true;
  DeleteFileW(LongPath(temporary).c_str());
  return false;
}

// Keeps at least the last kKeepDrops drops and every drop of the last week, up to
// kKeepBytes; older drops leave whole. The list is the folder's, newest first, and is kept
// as the folder now is: one reading of the folder serves both this and the choice of the
// drop to take back, which matters once a week of drops is kept. Called under the
// record's lock.
void Prune(std::vector<Journal>& journals) {
  const ULONGLONG now = Now();
  ULONGLONG bytes = 0;
  size_t drops = 0, forgotten = 0;
  std::vector<Journal> kept;
  kept.reserve(journals.size());
  for (Journal& j : journals) {
    bool gone = false;
    if (j.forgotten) {
      gone = ++forgotten > kKeepForgotten && DeleteFileW(LongPath(j.path).c_str());
    } else if (j.closed || !j.valid || !j.owner.Running()) {  // else a job is writing it
      bytes += j.size;
      ULONGLONG began = 0;
      const bool recent = IdTime(j.id, began) && now - began < kKeepAge;
      const bool keep = drops == 0 || ((drops < kKeepDrops || recent) && bytes <= kKeepBytes);
      ++drops;
      if (!keep && j.valid && Remaining(j) > 0) {
        if (Forget(j, RecordLine({L"forgotten", RecordTime()}))) {
          j.closed = j.forgotten = true;
          j.told = false;
        }
      } else if (!keep) {
        gone = DeleteFileW(LongPath(j.path).c_str()) != FALSE;
      }
    }
    if (!gone) kept.push_back(std::move(j));
  }
  journals = std::move(kept);
}

std::wstring DriveRoot(const std::wstring& path) {
  return AddTrailingDelim(ExtractFileDrive(path));
}

// A normal full path that GetFullPathNameW leaves as it is (no trailing dot or blank in a
// name, no device name); asked in one call, into a buffer the caller may keep for the next.
bool Normal(const std::wstring& path, std::wstring& buffer) {
  if (!IsNormalFullPath(path)) return false;
  buffer.resize(path.size() + 2);  // the same path fits; a longer one is told by its size
  const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), &buffer[0],
                                   nullptr);
  return n == path.size() && buffer.compare(0, n, path) == 0;
}

bool Normal(const std::wstring& path) {
  std::wstring buffer;
  return Normal(path, buffer);
}

// The folders from `base` (excluded) down to the one holding `path`: none is a link. The
// folders that `checked` (a folder found so a moment ago) shares with it are not asked again:
// files come folder after folder, and siblings share all but their last levels.
// `folderThere` (when given) tells whether the folder holding `path` was asked and found a
// folder: then it need not be made.
bool NoLinkBelow(const std::wstring& base, const std::wstring& path, const std::wstring& checked = L"",
                 bool* folderThere = nullptr) {
  if (folderThere) *folderThere = false;
  const size_t last = path.rfind(L'\\');
  for (size_t at = path.find(L'\\', base.size()); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    if (at < checked.size() && checked[at] == L'\\' && checked.compare(0, at, path, 0, at) == 0)
      continue;
    const DWORD a = GetFileAttributesW(LongPath(path.substr(0, at)).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return true;  // what is not there leads nowhere
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) return false;
    if (folderThere && at == last) *folderThere = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  return true;
}

}  // namespace

std::wstring RecordTime() {
  SYSTEMTIME utc, t;
  GetSystemTime(&utc);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &t)) t = utc;
  FILETIME fu, fl;
  SystemTimeToFileTime(&utc, &fu);
  SystemTimeToFileTime(&t, &fl);
  const auto join = [](FILETIME f) {
    return static_cast<long long>((static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
  };
  const long long minutes = (join(fl) - join(fu)) / 600000000;  // east of UTC
  const long long off = minutes < 0 ? -minutes : minutes;
  return DecimalText<wchar_t>(t.wYear) + L"-" + Two(t.wMonth) + L"-" + Two(t.wDay) + L"T" +
         Two(t.wHour) + L":" + Two(t.wMinute) + L":" + Two(t.wSecond) + (minutes < 0 ? L"-" : L"+") +
         Two(static_cast<int>(off / 60)) + L":" + Two(static_cast<int>(off % 60));
}

// A drop opens its own journal; the header names it and who made it.
bool Mover::OpenRecord(const std::vector<std::wstring>& header) {
  if (job_.logPath.empty()) return false;
  job_.id = NewJobId();
  std::wstring journal;
  if (!job_.journalDir.empty() &&
      (CreateDirectoryW(LongPath(job_.journalDir).c_str(), nullptr) ||
       GetLastError() == ERROR_ALREADY_EXISTS))
    journal = job_.journalDir + job_.id + L".log";
  job_.record = std::make_unique<RecordWriter>(job_.logPath, journal);
  std::vector<std::wstring> fields = header;
  fields.push_back(job_.id);
  Note(WithIdentity(std::move(fields)));
  return true;
}

void Mover::CloseRecord(std::vector<std::wstring> last) {
  if (!job_.record) return;
  const DWORD ms = GetTickCount() - began_;
  last.push_back(DecimalText<wchar_t>(ms / 1000) + L"." +
                 DecimalText<wchar_t>(1000 + ms % 1000).substr(1));
  Note(last);
  job_.record->Close();
  if (job_.journalDir.empty()) return;
  RecordLock lock(job_.logPath);
  std::vector<Journal> journals = ListJournals(job_.journalDir, job_.journals.get());
  if (job_.kind == DropJob::Drop) Prune(journals);
  job_.offer = OfferOf(ChooseDrop(journals));
}

// Runs on the worker: the drop to take back is found here, never on the window's thread.
// Each file the drop moved and has not yet taken back goes back, the last moved first, when
// the record's paths are sound and the file at the target is the very file moved there;
// whole or not at all and never replacing. Each gets its final line at once, so a stop, a
// crash or a kill leaves the rest to the next Ctrl+Z.
void Mover::RunUndo() {
  DropJob& job = job_;
  if (job.journalDir.empty()) return;
  std::vector<Journal> journals = ListJournals(job.journalDir, job.journals.get());
  Journal* chosen = ChooseDrop(journals);
  if (!chosen) return;
  if (chosen->forgotten) {
    // Said once for this drop and every older one no longer kept: history ends here.
    job.found = DropJob::Found::Forgotten;
    RecordLock lock(job.logPath);
    for (Journal* j = chosen; j != journals.data() + journals.size(); ++j)
      if (j->forgotten && !j->told && j->owner.SameUser(ProcessIdentity::Current())) {
        AppendLines(j->path, RecordLine({L"told", RecordTime()}));
        j->told = true;
      }
    job.offer = OfferOf(ChooseDrop(journals));
    return;
  }
  job.found = DropJob::Found::Drop;
  job.id = chosen->id;
  job.source = chosen->source;
  job.destination = chosen->destination;
  LineReader reader(chosen->path);
  Scan scan = ScanJournal(reader);
  job.record = std::make_unique<RecordWriter>(job.logPath, chosen->path);
  job.total.store(static_cast<int64_t>(scan.Remaining()));
  Note(WithIdentity({L"undo", RecordTime(), job.id, job.source, job.destination}));

  // What is the same for many files is asked once: the last folders found free of links,
  // the volume of the last source root.
  std::wstring sourceRoot;
  DWORD rootSerial = 0;
  bool rootKnown = false;
  std::wstring linkFreeTarget, linkFreeSource, ensuredSource;
  DWORD destinationSerial = 0;
  bool destinationKnown = false, destinationOk = false;
  const bool foldersSound = Normal(job.destination) && job.destination.back() == L'\\' &&
                            Normal(job.source) && job.source.back() == L'\\';

  std::wstring full;  // Normal's buffer
  std::wstring root, targetDir, sourceDir;  // of the file in hand
  bool sourceFolderThere = false;  // the checks just found the source's folder there
  ULONGLONG size = 0, written = 0, id = 0;  // of the file as it was moved
  // Whether the record's paths and folders allow the file back; what is at the target is
  // asked when it is opened to move.
  auto why = [&](const std::vector<std::wstring>& f) -> std::wstring {
    ULONGLONG volume, sourceVolume;
    if (f.size() < 8 || !ReadNumber(f[3], size) || !ReadNumber(f[4], written) ||
        !ReadNumber(f[5], volume) || !ReadNumber(f[6], id) || !ReadNumber(f[7], sourceVolume))
      return L"record";
    const std::wstring &source = f[1], &target = f[2];
    if (!foldersSound || !Normal(source, full) || !Normal(target, full)) return L"path";
    // The target lies in the destination, the source in the source folder or at the root of
    // its drive or share, with the same path below each (compared in place, and the parts
    // built in kept buffers: this runs for every file).
    const size_t d = job.destination.size();
    if (target.size() <= d ||
        CompareStringOrdinal(target.data(), static_cast<int>(d), job.destination.data(),
                             static_cast<int>(d), TRUE) != CSTR_EQUAL)
      return L"outside";
    const size_t relative = target.size() - d;  // the path below the destination
    if (source.size() <= relative ||
        source.compare(source.size() - relative, relative, target, d, relative) != 0)
      return L"outside";
    root.assign(source, 0, source.size() - relative);
    if (!SameFileName(root, job.source) && !SameFileName(root, DriveRoot(source))) return L"outside";
    targetDir.assign(target, 0, FilePathLength(target));
    sourceDir.assign(source, 0, FilePathLength(source));
    if (targetDir != linkFreeTarget) {
      if (!NoLinkBelow(job.destination, target, linkFreeTarget)) return L"link";
      linkFreeTarget = targetDir;
    }
    sourceFolderThere = false;
    if (sourceDir != linkFreeSource || root != sourceRoot) {
      if (!NoLinkBelow(root, source, root == sourceRoot ? linkFreeSource : L"", &sourceFolderThere))
        return L"link";
      linkFreeSource = sourceDir;
    }
    if (root != sourceRoot) {
      sourceRoot = root;
      rootKnown = GetVolumeSerial(root, rootSerial) && DirectoryExists(root);
    }
    if (!rootKnown || rootSerial != sourceVolume) return L"volume";
    // With no link on the way, the target is on the destination's volume.
    if (!destinationKnown) {
      destinationKnown = true;
      destinationOk = GetVolumeSerial(job.destination, destinationSerial);
    }
    if (!destinationOk || destinationSerial != volume) return L"volume";
    return L"";
  };
  // The file now at the target, opened as it will be moved: the very file asked about is
  // the one that goes, whatever happens at its name meanwhile.
  FileHandle file;
  auto whatIsThere = [&](const std::wstring& target, DWORD& error) -> std::wstring {
    FileIdentity now;
    error = OpenFileToMove(target, file, now, &moveHint_);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      error = 0;
      return L"gone";
    }
    if (error) return L"refused";
    if ((now.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        now.id != id || now.stamp.size != size || now.stamp.written != written)
      return L"changed";  // the handle is closed with every file's
    return L"";
  };

  // The empty folders the drop made go as their lines are met: every file moved into one
  // comes after its line, so by then all of them have been taken back. The folders above
  // one were mostly just found free of links, for its files.
  auto removeFolder = [&](const std::string& line) {
    const std::vector<std::wstring> f = SplitRecordLine(line);
    if (f.size() < 2) return;
    const std::wstring& folder = f[1];
    if (foldersSound && Normal(folder) && folder.size() > job.destination.size() &&
        SameFileName(folder.substr(0, job.destination.size()), job.destination) &&
        NoLinkBelow(job.destination, ExcludeTrailingDelim(folder), linkFreeTarget) &&
        RemoveDirectoryW(LongPath(folder).c_str()))
      Note({L"removed", folder});
  };

  try {
    std::string line;
    ULONGLONG at = 0;
    size_t n = static_cast<size_t>(scan.moved);
    std::vector<std::wstring> f;  // kept from line to line, with the room of its fields
    static const std::wstring kNone;
    reader.SeekBack(scan.dropEnd);
    while (n > 0 && reader.Previous(line, at)) {
      if (StartsWith(line, "folder")) {
        removeFolder(line);
        continue;
      }
      if (!StartsWith(line, "moved")) continue;
      if (scan.done[--n]) continue;
      SplitRecordLine(line, f);
      const std::wstring& target = f.size() > 2 ? f[2] : kNone;
      const std::wstring& source = f.size() > 1 ? f[1] : kNone;
      job.SetInHand(target);
      if (MoverHook) MoverHook(target, MoverStep::Move);
      if (control_.Stopping()) throw EAbort();
      std::wstring reason = why(f);
      DWORD error = 0;
      if (reason.empty()) reason = whatIsThere(target, error);
      if (reason.empty()) {
        try {
          // The source's folders are made below its recorded root only: the root is there.
          // Files of one folder share it: it is made once for them.
          // Its folder, as the checks that passed found it.
          if (sourceDir != ensuredSource) {
            if (!sourceFolderThere)
              if (const DWORD error = EnsureFolder(sourceDir))
                throw EInOutError(static_cast<int>(error), sourceDir);
            ensuredSource = sourceDir;
          }
          const MoveOutcome outcome = MoveOpenFile(file, target, source, &moveHint_, &control_);
          if (outcome == MoveOutcome::Stopped) throw EAbort();
          if (outcome == MoveOutcome::TargetExists) reason = L"exists";
          if (outcome == MoveOutcome::FolderInTheWay) reason = L"folder";
        } catch (const EInOutError& e) {
          reason = L"refused";
          error = static_cast<DWORD>(e.ErrorCode);
        }
      }
      file.reset();
      scan.done[n] = true;
      if (reason.empty()) {
        job.moved.fetch_add(1, std::memory_order_relaxed);
        line_.Start().Field(L"undone", 6).Field(target).Field(source);
      } else {
        job.skipped.fetch_add(1, std::memory_order_relaxed);
        line_.Start().Field(L"notundone", 9).Field(target).Field(source).Field(reason).Number(error);
      }
      job.record->AddLine(line_.Number(n).Line());
    }
    // The folders made before the first file moved.
    while (reader.Previous(line, at))
      if (StartsWith(line, "folder")) removeFolder(line);
  } catch (const EAbort&) {
    job.stopped = true;
    Note({L"stopped"});
  }
  CloseRecord({L"undoend", job.id, DecimalText<wchar_t>(job.moved.load()),
               DecimalText<wchar_t>(job.skipped.load()),
               DecimalText<wchar_t>(static_cast<long long>(scan.Remaining()))});
}

// Runs on the worker before the first drop: temporary copies that a process cut off are
// removed (never one of a process still running, this one included), a job cut off is
// closed so that later starts need not read it again, old drops leave, and what Ctrl+Z
// would take back is found. What reading a drop needs is loaded here too, off the window's
// thread.
void Mover::RunTidy() {
  DropJob& job = job_;
  if (job.journalDir.empty()) return;
  for (const Journal& j : ListJournals(job.journalDir, job.journals.get())) {
    if (j.closed || !j.valid) continue;
    LineReader reader(j.path);
    std::string line;
    ULONGLONG at = 0, moved = 0, exists = 0, left = 0, finished = 0;
    bool ownerRuns = true, inUndo = false;
    while (reader.Next(line, at)) {
      if (control_.Stopping()) return;  // closing: the next start tidies
      if (StartsWith(line, "drop") || StartsWith(line, "undo")) {
        // Both headers name who wrote what follows.
        const ProcessIdentity owner = IdentityFields(SplitRecordLine(line), 5);
        ownerRuns = owner.pid == 0 || owner.Running();
        inUndo = StartsWith(line, "undo");
      } else if (StartsWith(line, "moved")) {
        ++moved;
      } else if (StartsWith(line, "exists")) {
        ++exists;
      } else if (StartsWith(line, "left")) {
        ++left;
      } else if (StartsWith(line, "undone") || StartsWith(line, "notundone")) {
        ++finished;
      } else if (StartsWith(line, "partial") && !ownerRuns) {
        const std::wstring partial = SplitRecordLine(line)[1];
        // Only a name the program gives its copies is ever removed.
        if (IsPartialCopyName(partial) && Normal(partial) && FileExists(partial)) {
          SetFileAttributesW(LongPath(partial).c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(LongPath(partial).c_str());
        }
      }
    }
    if (ownerRuns) continue;
    // Closed for good: counts as far as the journal tells, no duration (it was cut off).
    auto num = [](ULONGLONG n) { return DecimalText<wchar_t>(static_cast<long long>(n)); };
    const std::vector<std::wstring> close =
        inUndo ? std::vector<std::wstring>{L"undoend", j.id, L"", L"",
                                           num(moved - std::min(moved, finished)), L""}
               : std::vector<std::wstring>{L"end", j.id, num(moved), num(exists), num(left), L""};
    RecordLock lock(job.logPath);
    AppendLines(j.path, RecordLine({L"stopped"}) + RecordLine(close));
  }
  RecordLock lock(job.logPath);
  std::vector<Journal> journals = ListJournals(job.journalDir, job.journals.get());
  Prune(journals);
  job.offer = OfferOf(ChooseDrop(journals));
}

}  // namespace pl
