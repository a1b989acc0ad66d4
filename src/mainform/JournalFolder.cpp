// The folder of journals: what each one says, which drop Ctrl+Z takes back, and which
// drops leave.
#include "mainform/JournalFolder.h"

#include <algorithm>

#include "mainform/JournalFormat.h"
#include "platform/fs/identity.h"
#include "platform/fs/listing.h"
#include "platform/fs/pathtext.h"
#include "platform/numbers.h"

namespace pl {

namespace {

constexpr size_t kKeepDrops = 20;
constexpr ULONGLONG kKeepAge = 7ull * 24 * 3600 * 10000000;  // in 100 ns
constexpr ULONGLONG kKeepBytes = 256ull * 1024 * 1024;
constexpr size_t kKeepForgotten = 200;  // drops no longer kept, still named when reached

ULONGLONG Now() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return FileTimeValue(t);
}

// One drop's journal as far as its first and last lines tell.
Journal ReadJournal(const std::wstring& path) {
  Journal j;
  j.path = path;
  LineReader reader(path);
  std::string first, last;
  if (!reader.FirstLine(first)) return j;
  j.size = reader.Size();
  journal::DropLine drop;
  if (!journal::Parse(first, drop) || drop.id.empty()) return j;
  j.time = drop.time;
  j.source = drop.source;
  j.destination = drop.destination;
  j.id = drop.id;
  j.owner = drop.owner;
  j.valid = j.owner.pid != 0;
  if (!reader.LastLine(last)) return j;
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
  return j;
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

}  // namespace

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
    if (known != cache->byName.end() && l.id.Known() && known->second.id == l.id &&
        known->second.stamp == l.stamp)
      journals.push_back(std::move(known->second.journal));
    else
      journals.push_back(ReadJournal(dir + l.name));
    seen.emplace(std::move(l.name), JournalCache::Seen{l.stamp, l.id, journals.back()});
  }
  cache->byName = std::move(seen);
  return journals;
}

Scan ScanJournal(LineReader& reader) {
  Scan scan;
  std::string line;
  ULONGLONG at = 0;
  bool inDrop = true;
  scan.dropEnd = reader.Size();
  while (reader.Next(line, at)) {
    const journal::Kind kind = journal::KindOf(line);
    if (inDrop && ((kind == journal::Kind::Drop && at != 0) || kind == journal::Kind::Undo ||
                   kind == journal::Kind::End)) {
      // A second header in one journal is not this drop's.
      inDrop = false;
      scan.dropEnd = at;
      scan.done.assign(static_cast<size_t>(scan.moved), false);
    } else if (inDrop && kind == journal::Kind::Moved) {
      ++scan.moved;
    } else if (!inDrop && (kind == journal::Kind::Undone || kind == journal::Kind::NotUndone)) {
      // Numbered by the drop's moved lines, all of which come before.
      ULONGLONG n = 0;
      if (journal::UndoneIndex(line, n) && n < scan.moved)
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
  offer.files = static_cast<int64_t>(Remaining(*j));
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
    if (j.forgotten) {
      gone = ++forgotten > kKeepForgotten && DeleteFileW(LongPath(j.path).c_str());
    } else if (j.closed || !j.valid || !j.owner.Running()) {  // else a job is writing it
      bytes += j.size;
      ULONGLONG began = 0;
      const bool recent = journal::IdTime(j.id, began) && now - began < kKeepAge;
      const bool keep = drops == 0 || ((drops < kKeepDrops || recent) && bytes <= kKeepBytes);
      ++drops;
      if (!keep && j.valid && Remaining(j) > 0) {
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
