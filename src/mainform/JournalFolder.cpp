// The folder of journals: what each one says, which drop Ctrl+Z takes back, and which
// drops leave.
#include "mainform/JournalFolder.h"

#include <algorithm>

#include "common/MyCommon.h"
#include "mainform/JournalFormat.h"
#include "platform/fs/identity.h"
#include "platform/fs/listing.h"
#include "platform/fs/pathtext.h"
#include "platform/numbers.h"
#include "platform/owner.h"
#include "rules/intread.h"
#include "rules/numtext.h"

namespace pl {

namespace {

// A folder's path as the system resolves it, upper-cased; as written when it cannot be
// opened.
std::wstring FinalFolderPath(const std::wstring& folder) {
  std::wstring final;
  if (!GetFinalPath(folder, final)) final = FullPath(folder);
  final = ExcludeTrailingDelim(final);
  if (!final.empty()) CharUpperBuffW(&final[0], static_cast<DWORD>(final.size()));
  return final;
}

// The folder's own name as far as it is plain, so that the user can tell which is which.
std::wstring ReadablePart(const std::wstring& folder) {
  const std::wstring trimmed = ExcludeTrailingDelim(folder);
  const std::wstring last = trimmed.substr(ExtractFilePath(trimmed).size());
  std::wstring part;
  for (wchar_t c : last) {
    if (part.size() >= 32) break;
    const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                       (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
    part += plain ? c : L'_';
  }
  return part.empty() ? std::wstring(L"root") : part;
}

// The header's user and machine are this process's and its id is the file's name: else the
// journal is not read.
bool OwnJournal(const std::wstring& path, const journal::DropLine& drop) {
  const size_t name = path.find_last_of(L'\\') + 1;
  return drop.owner.pid != 0 && drop.owner.SameUser(ProcessIdentity::Current()) &&
         path.compare(name, std::wstring::npos, drop.id + L".log") == 0;
}

// What a journal's last line says of it: whether its last job was closed, and how.
void ReadLastLine(const std::string& last, Journal& j) {
  journal::EndLine end;
  journal::UndoEndLine undoEnd;
  const journal::Kind kind = journal::KindOf(last);
  switch (kind) {
    case journal::Kind::End:
      if (!journal::Parse(last, end)) break;
      j.closed = true;
      j.countKnown = end.moved.has_value();  // what it moved
      j.remaining = end.moved.value_or(0);
      break;
    case journal::Kind::UndoEnd:
      if (!journal::Parse(last, undoEnd)) break;
      j.closed = true;
      j.countKnown = undoEnd.remaining.has_value();  // what is still to be taken back
      j.remaining = undoEnd.remaining.value_or(0);
      break;
    case journal::Kind::Forgotten:
    case journal::Kind::Told:
      j.closed = j.forgotten = true;
      j.told = kind == journal::Kind::Told;
      break;
    default: break;
  }
}

constexpr size_t kKeepDrops = 20;
constexpr ULONGLONG kKeepAge = 7ull * 24 * 3600 * 10000000;  // in 100 ns
constexpr ULONGLONG kKeepBytes = 256ull * 1024 * 1024;
constexpr size_t kKeepForgotten = 200;  // drops no longer kept, still named when reached

ULONGLONG Now() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return FileTimeValue(t);
}

// "2026-12-16T19:04:32", local, from a drop's name (its start in UTC); empty for a name the
// program did not give.
std::wstring LocalTimeOfId(const std::wstring& id) {
  ULONGLONG t = 0;
  FILETIME utc;
  SYSTEMTIME u, l;
  if (!journal::IdTime(id, t)) return L"";
  utc.dwLowDateTime = static_cast<DWORD>(t);
  utc.dwHighDateTime = static_cast<DWORD>(t >> 32);
  if (!FileTimeToSystemTime(&utc, &u)) return L"";
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &u, &l)) l = u;
  auto two = [](WORD n) { return DecimalText<wchar_t>(100 + n).substr(1); };
  return DecimalText<wchar_t>(l.wYear) + L"-" + two(l.wMonth) + L"-" + two(l.wDay) + L"T" +
         two(l.wHour) + L":" + two(l.wMinute) + L":" + two(l.wSecond);
}

// A journal whose header cannot be read: when its name is a drop's, it still tells when
// the drop was made, and Ctrl+Z can name it; and whether this process made it (its id and
// a time since this process began).
void NamedOnly(Journal& j) {
  const size_t name = j.path.rfind(L'\\') + 1;
  const std::wstring id = j.path.substr(name, j.path.size() - name - 4);  // without ".log"
  j.time = LocalTimeOfId(id);
  if (j.time.empty()) return;
  j.id = id;
  j.unreadable = true;
  const ProcessIdentity& me = ProcessIdentity::Current();
  const std::wstring mine = L"-" + DecimalText<wchar_t>(me.pid) + L"-";
  ULONGLONG began = 0;
  if (id.compare(18, mine.size(), mine) == 0 && journal::IdTime(id, began) &&
      began + 10000000 > me.start)  // the name's time is cut to the second
    j.owner = me;
}

}  // namespace

// One drop's journal as far as its first and last lines tell.
Journal ReadJournal(const std::wstring& path) {
  Journal j;
  j.path = path;
  LineReader reader(path);
  if (!reader.Ok()) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) NamedOnly(j);
    return j;
  }
  // Another user's file is neither read nor named.
  if (!OwnedByCurrentUser(reader.Handle())) return j;
  std::string first, last;
  if (!reader.FirstLine(first)) return j;  // empty: its header is on its way
  j.size = reader.Size();
  // Lines ended by a CR alone read as one: the header is what comes before the first CR
  // (the record writes none inside a line).
  const size_t cr = first.find('\r');
  j.damaged = cr != std::string::npos;
  if (j.damaged) first.resize(cr);
  journal::DropLine drop;
  if (!journal::Parse(first, drop) || drop.id.empty()) {
    NamedOnly(j);
    j.damaged = j.unreadable;
    return j;
  }
  if (!OwnJournal(path, drop)) return j;
  j.unreadable = j.damaged;
  j.time = drop.time;
  j.source = drop.source;
  j.destination = drop.destination;
  j.id = drop.id;
  j.owner = drop.owner;
  j.copy = drop.copy;
  j.valid = j.owner.pid != 0;
  if (!reader.LastLine(last)) return j;
  if (j.damaged && last.rfind('\r') != std::string::npos) last.erase(0, last.rfind('\r') + 1);
  ReadLastLine(last, j);
  return j;
}

namespace {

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

}  // namespace

std::wstring JournalFolderFor(const std::wstring& programFolder) {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  const std::wstring final = FinalFolderPath(programFolder);
  ULONGLONG hash = 14695981039346656037ull;
  for (wchar_t c : final) hash = (hash ^ static_cast<ULONGLONG>(c)) * 1099511628211ull;
  return AddTrailingDelim(std::wstring(buf, n)) + L"PathLeap\\" + ReadablePart(final) + L"-" +
         HexText<wchar_t>(hash, 16) + L"\\";
}

std::wstring EarlierJournalFolder(const std::wstring& recordPath) {
  return ExtractFilePath(recordPath) + L"PathLeap.drops\\";
}

bool MakeJournalFolder(const std::wstring& dir) {
  if (dir.empty()) return false;
  const std::wstring folder = ExcludeTrailingDelim(dir);
  return MakePrivateFolder(ExtractFilePath(folder)) && MakePrivateFolder(folder);
}

bool IsJournalName(const std::wstring& name) {
  // digits(8) "-" digits(9) "-" digits "-" digits ".log"
  size_t at = 0;
  auto digits = [&](size_t least, size_t most) {
    size_t n = 0;
    while (at < name.size() && name[at] >= L'0' && name[at] <= L'9' && n < most) ++at, ++n;
    return n >= least;
  };
  auto dash = [&] { return at < name.size() && name[at++] == L'-'; };
  return digits(8, 8) && dash() && digits(9, 9) && dash() && digits(1, 10) && dash() &&
         digits(1, 20) && name.compare(at, std::wstring::npos, L".log") == 0;
}

void TakeOverJournals(const std::wstring& earlier, const std::wstring& dir) {
  if (earlier.empty() || dir.empty() || SameFileName(earlier, dir)) return;
  DirListing listing(earlier);
  DirEntry entry;
  bool made = false;
  while (listing.Next(entry)) {
    if (entry.IsFolder() || !IsJournalName(entry.name)) continue;
    const std::wstring from = earlier + entry.name;
    if (!OwnedByCurrentUser(from)) continue;  // another's: left where it is, never read
    if (!made && !(made = MakeJournalFolder(dir))) return;
    MoveFileExW(LongPath(from).c_str(), LongPath(dir + entry.name).c_str(), MOVEFILE_COPY_ALLOWED);
  }
  RemoveDirectoryW(LongPath(earlier).c_str());  // only once it is empty
}

std::vector<Journal> ListJournals(const std::wstring& dir, JournalCache* cache) {
  JournalCache none;
  if (!cache) cache = &none;
  struct Listed {
    std::wstring name;
    FileStamp stamp;
    FileNumber id;
  };
  std::vector<Listed> listed;
  DirListing listing(dir);
  DirEntry entry;
  while (listing.Next(entry))
    if (!entry.IsFolder() && IsJournalName(entry.name))
      listed.push_back({entry.name, entry.stamp, entry.id});
  std::sort(listed.begin(), listed.end(),
            [](const Listed& a, const Listed& b) { return a.name > b.name; });
  std::vector<Journal> journals;
  journals.reserve(listed.size());
  if (cache->dir != dir) {
    cache->byName.clear();
    cache->told.clear();
    cache->dir = dir;
  }
  std::map<std::wstring, JournalCache::Seen> seen;
  std::set<std::wstring> told;
  for (Listed& l : listed) {
    const auto known = cache->byName.find(l.name);
    // A volume without lasting or unique ids (0, all ones) has every journal read; so has
    // one that another program held, which lets it go without changing it.
    if (known != cache->byName.end() && l.id.Unique() && known->second.id == l.id &&
        known->second.stamp == l.stamp &&
        (!known->second.journal.unreadable || known->second.journal.damaged))
      journals.push_back(std::move(known->second.journal));
    else
      journals.push_back(ReadJournal(dir + l.name));
    Journal& j = journals.back();
    j.toldHere = cache->told.count(j.path) > 0;
    if (j.toldHere) told.insert(j.path);
    seen.emplace(std::move(l.name), JournalCache::Seen{l.stamp, l.id, j});
  }
  cache->byName = std::move(seen);
  cache->told = std::move(told);
  return journals;
}

Scan ScanJournal(LineReader& reader) {
  Scan scan;
  std::string line;
  ULONGLONG at = 0;
  bool inDrop = true;
  journal::NotUndoneLine stays;
  scan.dropEnd = reader.Size();
  while (reader.Next(line, at)) {
    const journal::Kind kind = journal::KindOf(line);
    if (inDrop && ((kind == journal::Kind::Drop && at != 0) || kind == journal::Kind::Undo ||
                   kind == journal::Kind::End)) {
      // A second header in one journal is not this drop's.
      inDrop = false;
      scan.dropEnd = at;
      scan.done.assign(static_cast<size_t>(scan.moved), false);
    } else if (inDrop && (kind == journal::Kind::Moved || kind == journal::Kind::Copied)) {
      ++scan.moved;
    } else if (!inDrop && (kind == journal::Kind::Undone || kind == journal::Kind::NotUndone)) {
      // Numbered by the drop's moved lines, all of which come before. A file left for a
      // reason that passes is still to be taken back.
      ULONGLONG n = 0;
      if (journal::UndoneIndex(line, n) && n < scan.moved &&
          (kind == journal::Kind::Undone || !journal::Parse(line, stays) ||
           !StaysForNow(stays.reason, stays.error)))
        scan.done[static_cast<size_t>(n)] = true;
    }
  }
  if (inDrop) scan.done.assign(static_cast<size_t>(scan.moved), false);
  return scan;
}

ULONGLONG Remaining(Journal& j) {
  if (!j.countKnown) {
    LineReader reader(j.path);
    j.remaining = ScanJournal(reader).Remaining();
    j.countKnown = true;
  }
  return j.remaining;
}

bool StaysForNow(const std::wstring& reason, ULONGLONG error) {
  if (reason == L"volume") return error != 0;  // the volume, or the root, could not be reached
  if (reason != L"refused") return false;
  switch (error) {
    case ERROR_PATH_NOT_FOUND:  // a folder not there
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_DRIVE:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BAD_NETPATH:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
    case ERROR_BAD_NET_NAME:
    case ERROR_DISK_FULL:
    case ERROR_NETWORK_UNREACHABLE: return true;
    default: return false;
  }
}

namespace {

// Whether the last job of a journal not closed is an undo, and whose: read backwards from
// its end to that job's first line, over the undo's own lines only.
bool OpenUndo(Journal& j) {
  if (j.closed || j.unreadable) return false;
  if (j.openKnown) return j.openUndo;
  j.openKnown = true;
  LineReader reader(j.path);
  reader.SeekBack(reader.Size());
  std::string line;
  ULONGLONG at = 0;
  journal::UndoLine undo;
  while (reader.Previous(line, at)) {
    switch (journal::KindOf(line)) {
      case journal::Kind::Undo:
        j.openUndo = journal::Parse(line, undo);
        j.undoer = undo.owner;
        return j.openUndo;
      case journal::Kind::Undone:
      case journal::Kind::NotUndone:
      case journal::Kind::Removed:
      case journal::Kind::Stopped:
      case journal::Kind::Other: continue;
      default: return false;  // a line of the drop itself
    }
  }
  return false;
}

// Whether Ctrl+Z would take the journal up: a drop with files still to take back, one
// another window is undoing (to say so), one no longer kept or damaged that this window
// has not named yet, one another program holds unless it is known to hold nothing more.
bool Offered(Journal& j) {
  if (j.forgotten) return !j.toldHere;
  if (j.damaged || j.unreadable)
    return !(j.countKnown && j.remaining == 0) && !(j.damaged && j.toldHere);
  if (UndoneElsewhere(j)) return true;
  return Remaining(j) > 0;
}

}  // namespace

bool UndoneElsewhere(Journal& j) {
  return OpenUndo(j) && !j.undoer.SameProcess(ProcessIdentity::Current()) && j.undoer.Running();
}

bool OfPair(const Journal& j, const FolderPair& pair) {
  if (j.source.empty() && j.destination.empty()) return j.unreadable;
  return SameFolder(j.source, pair.source) && SameFolder(j.destination, pair.destination);
}

Journal* ChooseDrop(std::vector<Journal>& journals, const FolderPair& pair) {
  const ProcessIdentity& me = ProcessIdentity::Current();
  bool madeAny = false;
  for (Journal& j : journals)
    if ((j.valid || j.unreadable) && j.owner.SameProcess(me) && OfPair(j, pair)) {
      madeAny = true;
      // Not closed, it can only be undone elsewhere, or an undo was cut off.
      if ((j.closed || j.unreadable || OpenUndo(j)) && Offered(j)) return &j;
    }
  for (Journal& j : journals) {
    // A journal whose header cannot be read is taken as this user's: its folder is.
    if (j.owner.SameProcess(me) || (j.valid ? !j.owner.SameUser(me) : !j.unreadable)) continue;
    if (!OfPair(j, pair)) continue;
    const bool running = j.valid && j.owner.Running();
    if (!j.closed && !j.unreadable && !OpenUndo(j) && running) continue;  // a drop in progress
    if (madeAny && running) continue;
    if (Offered(j)) return &j;
  }
  return nullptr;
}

std::vector<UndoOffer> OffersByPair(std::vector<Journal>& journals, const FolderPair& first) {
  constexpr size_t kPairsKnown = 64;  // enough for any window's folders of the last drops
  // Each pair once, by the newest journal of it.
  std::vector<const Journal*> pairs;
  for (const Journal& j : journals) {
    if (pairs.size() >= kPairsKnown) break;
    if (j.source.empty() || !j.owner.SameUser(ProcessIdentity::Current()) || OfPair(j, first))
      continue;
    bool known = false;
    for (const Journal* p : pairs)
      known = known || (SameFolder(j.source, p->source) && SameFolder(j.destination, p->destination));
    if (!known) pairs.push_back(&j);
  }
  std::vector<UndoOffer> offers;
  for (size_t i = 0; i <= pairs.size(); ++i) {
    const FolderPair pair = i == 0 ? first : FolderPair{pairs[i - 1]->source, pairs[i - 1]->destination};
    Journal* chosen = ChooseDrop(journals, pair);
    if (!chosen && i > 0) continue;
    offers.push_back(OfferOf(chosen));
    offers.back().pair = pair;
    offers.back().chosen = chosen != nullptr;
  }
  return offers;
}

bool StillAsListed(const Journal& j) {
  const Journal now = ReadJournal(j.path);
  return now.valid == j.valid && now.size == j.size && now.id == j.id && now.time == j.time &&
         now.source == j.source && now.destination == j.destination &&
         now.owner.SameProcess(j.owner) && now.owner.machine == j.owner.machine &&
         now.closed == j.closed && now.forgotten == j.forgotten && now.told == j.told &&
         (!now.countKnown || !j.countKnown || now.remaining == j.remaining);
}

UndoOffer OfferOf(Journal* j) {
  UndoOffer offer;
  if (!j || j->forgotten) return offer;
  offer.any = true;
  // "2026-12-16 19:04:32" is shown as "12/16 19:04".
  offer.time = j->time.size() >= 16 ? j->time.substr(5, 2) + L"/" + j->time.substr(8, 2) +
                                          L" " + j->time.substr(11, 5)
                                    : j->time;
  if (!j->unreadable)
    offer.files = static_cast<int64_t>(Remaining(*j));
  else if (j->countKnown)
    offer.files = static_cast<int64_t>(j->remaining);
  else
    offer.files = -1;
  offer.destination = j->destination;
  return offer;
}

// The list kept is the folder's as it now is: one reading of the folder serves both this
// and the choice of the drop to take back, which matters once a week of drops is kept.
void Prune(std::vector<Journal>& journals) {
  const ULONGLONG now = Now();
  ULONGLONG bytes = 0;
  size_t drops = 0, forgotten = 0;
  std::vector<Journal> kept;
  kept.reserve(journals.size());
  for (Journal& j : journals) {
    bool gone = false;
    if (!j.valid) {
      // Not one of this user's journals: never counted, never removed.
    } else if (j.forgotten) {
      gone = ++forgotten > kKeepForgotten && DeleteFileW(LongPath(j.path).c_str());
    } else if (j.closed || !j.owner.Running()) {  // else a job is writing it
      // One journal larger than the whole bound cannot be kept beside others: it weighs
      // nothing against them, and leaves by itself once past the last drops.
      const bool fits = j.size <= kKeepBytes;
      if (fits) bytes += j.size;
      ULONGLONG began = 0;
      const bool recent = journal::IdTime(j.id, began) && now - began < kKeepAge;
      const bool keep = drops < kKeepDrops || (recent && fits && bytes <= kKeepBytes);
      ++drops;
      if (!keep && Remaining(j) > 0) {
        if (Forget(j, journal::Line(journal::ForgottenLine{journal::RecordTime()}))) {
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

}  // namespace pl
