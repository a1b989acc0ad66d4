// The journals read for the history: one pass over each, the lines counted by their kind
// and only the few that matter split into fields.
#include "mainform/HistoryRead.h"

#include <algorithm>
#include <memory>

#include "mainform/DropPaths.h"
#include "mainform/JournalFolder.h"
#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "platform/record.h"
#include "platform/text.h"

namespace pl::history {

namespace {

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool Ascii(const std::wstring& text) {
  return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; });
}

// The search as it stands in a line of the record, its letters in lower case: tabs, line
// ends and "%" are written escaped there.
std::string LineForm(const std::wstring& folded) {
  std::string out;
  for (wchar_t c : folded) {
    const char ch = static_cast<char>(c);
    if (ch == '%') out += "%25";
    else if (ch == '\t') out += "%09";
    else if (ch == '\n') out += "%0a";
    else if (ch == '\r') out += "%0d";
    else out += ch;
  }
  return out;
}

void LowerAscii(const std::string& line, std::string& out) {
  out.assign(line);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// What a search looks for, and the drop's source folder that names are taken below.
struct Search {
  std::wstring folded;
  std::string lineForm;  // empty: every entry's line is split and compared
  std::wstring source;   // folded
  std::string lowered;
  std::vector<std::wstring> fields;

  bool Maybe(const std::string& line) {
    if (lineForm.empty()) return true;
    LowerAscii(line, lowered);
    return lowered.find(lineForm) != std::string::npos;
  }
  // The part of a path below the drop's source folder (else its own name) holds the text.
  bool Names(const std::wstring& path) const {
    std::wstring name = LowerCase(path);
    if (name.compare(0, source.size(), source) == 0)
      name.erase(0, source.size());
    else
      name.erase(0, FolderOf(name).size());
    return name.find(folded) != std::wstring::npos;
  }
};

// An entry line whose name matches: counted, and the first ones kept.
void MatchEntry(const std::string& line, Entry::What what, Search& s, Drop& drop) {
  if (!s.Maybe(line)) return;
  SplitRecordLine(line, s.fields);
  if (s.fields.size() < 2 || !s.Names(s.fields[1])) return;
  ++drop.matches;
  if (drop.entries.size() >= Drop::kEntriesKept) return;
  Entry e;
  e.what = what;
  e.source = s.fields[1];
  if (what != Entry::Left && s.fields.size() > 2) e.target = s.fields[2];
  drop.entries.push_back(std::move(e));
}

struct Pass {
  bool inUndo = false, ended = false, stopped = false, failed = false, forgotten = false;
  ULONGLONG moved = 0, notMoved = 0, left = 0, lastMoved = 0;
  std::string undo;  // per moved line: 1 taken back
  std::vector<std::wstring> f;  // the fields of the few lines that are split
};

// Only what was taken back counts: a file left, for good or for now, is still moved.
void NoteUndone(const std::string& line, Pass& p) {
  ULONGLONG index = 0;
  if (journal::UndoneIndex(line, index) && index < p.undo.size())
    p.undo[static_cast<size_t>(index)] = 1;
}

// The drop's closing line: its counts, and (where written) its total and entries never tried.
void ReadEnd(const std::string& line, Pass& p, Drop& drop) {
  journal::EndLine end;
  if (!journal::Parse(line, end)) return;
  p.ended = true;
  if (end.moved) drop.moved = *end.moved;
  if (end.notMoved) drop.notMoved = *end.notMoved;
  if (end.left) drop.left = *end.left;
  if (end.total) drop.total = end.total;
  if (end.untried) drop.neverTried = end.untried;
}

void ReadLine(const std::string& line, ULONGLONG at, Pass& p, Search* s, Drop& drop) {
  using journal::Kind;
  const Kind kind = journal::KindOf(line);
  // A copy is recorded as a move is, under a word of its own.
  const bool copied = kind == Kind::Copied;
  if ((kind == Kind::Moved || copied) && !p.inUndo) {
    ++p.moved;
    p.lastMoved = at;
    drop.copy = drop.copy || copied;
    if (s) MatchEntry(line, Entry::Moved, *s, drop);
    return;
  }
  switch (kind) {
    case Kind::Item: drop.hasItems = true; break;
    case Kind::Rest: {
      journal::RestLine rest;
      if (journal::Parse(line, rest)) drop.restOf = rest.id;
      break;
    }
    case Kind::Exists:
      ++p.notMoved;
      if (s) MatchEntry(line, Entry::NotMoved, *s, drop);
      break;
    case Kind::Left:
      ++p.left;
      if (s) MatchEntry(line, Entry::Left, *s, drop);
      break;
    case Kind::Failed: p.failed = !p.inUndo || p.failed; break;
    case Kind::Stopped: p.stopped = !p.inUndo || p.stopped; break;
    case Kind::End: ReadEnd(line, p, drop); break;
    case Kind::Undo:
      p.inUndo = true;
      p.undo.resize(static_cast<size_t>(p.moved), '\0');
      break;
    case Kind::Undone: NoteUndone(line, p); break;
    case Kind::Forgotten: p.forgotten = true; break;
    default: break;
  }
}

State StateOf(const Pass& p, const Drop& drop) {
  if (p.forgotten) return State::Forgotten;
  if (drop.undone > 0) return drop.undone >= p.moved ? State::Back : State::PartlyBack;
  if (p.failed) return State::Failed;
  if (p.stopped) return State::Stopped;
  if (!p.ended) return State::Moving;
  return State::Moved;
}

}  // namespace

std::wstring ShownTime(const std::wstring& t) {
  if (t.size() < 19 || t[10] != L'T') return t;
  std::wstring shown(t, 0, 19);
  shown[10] = L' ';
  return shown;
}

std::wstring Fill(const wchar_t* pattern, std::initializer_list<const wchar_t*> parts) {
  std::wstring out;
  auto next = parts.begin();
  for (const wchar_t* p = pattern; *p; ++p) {
    if (*p == L'%' && next != parts.end())
      out += *next++;
    else
      out += *p;
  }
  return out;
}

bool ReadDrop(const Journal& j, const std::wstring& search, const std::atomic<bool>& stop,
              Drop& drop) {
  drop.id = j.id;
  drop.path = j.path;
  drop.time = ShownTime(j.time);
  drop.source = j.source;
  drop.destination = j.destination;
  drop.copy = j.copy;
  LineReader reader(j.path);
  if (!j.valid || j.unreadable || j.damaged || !reader.Ok()) {
    drop.state = State::Unreadable;
    return true;
  }
  Search s;
  if (!search.empty()) {
    s.folded = search;
    if (Ascii(search)) s.lineForm = LineForm(search);
    s.source = LowerCase(j.source);
  }
  Pass p;
  std::string line;
  ULONGLONG at = 0;
  for (size_t n = 0; reader.Next(line, at); ++n) {
    if ((n & 1023) == 0 && stop.load(std::memory_order_relaxed)) return false;
    if (n == 0) continue;  // the header, read as the journal was listed
    ReadLine(line, at, p, search.empty() ? nullptr : &s, drop);
  }
  if (!p.ended) {
    drop.moved = p.moved;
    drop.notMoved = p.notMoved;
    drop.left = p.left;
  }
  drop.undone = static_cast<ULONGLONG>(std::count(p.undo.begin(), p.undo.end(), 1));
  drop.state = StateOf(p, drop);
  drop.cutShort = p.stopped || p.failed;
  if (!drop.total && p.ended && !p.failed && !p.stopped)
    drop.total = drop.moved + drop.notMoved + drop.left;
  journal::MovedLine last;
  if (p.moved > 0 && reader.ReadAt(p.lastMoved, line)) {
    journal::Parse(line, last, p.f);  // its paths, whatever else of it reads
    drop.lastTarget = FolderOf(last.target);
  }
  if (drop.lastTarget.empty()) drop.lastTarget = drop.destination;
  return true;
}

std::vector<std::wstring> ItemsStillThere(const std::wstring& dir, const std::wstring& id,
                                          const std::wstring& source,
                                          const std::wstring& destination) {
  std::vector<std::wstring> items;
  // A journal is named after its drop: that one alone is read.
  const std::wstring name = id + L".log";
  if (!IsJournalName(name)) return items;
  const Journal j = ReadJournal(dir + name);
  if (!j.valid || j.id != id || j.unreadable || j.damaged || j.forgotten || !j.closed ||
      j.source != source || j.destination != destination)
    return items;
  LineReader reader(j.path);
  std::string line;
  ULONGLONG at = 0;
  if (!reader.Next(line, at)) return items;
  while (reader.Next(line, at)) {
    const journal::Kind kind = journal::KindOf(line);
    if (kind == journal::Kind::Rest) continue;
    journal::ItemLine item;
    if (kind != journal::Kind::Item || !journal::Parse(line, item)) break;
    // Only a sound full path that is still there; the mover checks the rest as for any drop.
    if (Normal(item.path) && EntryAttributes(item.path) != INVALID_FILE_ATTRIBUTES)
      items.push_back(std::move(item.path));
  }
  return items;
}

unsigned Reader::Start(const std::wstring& journalDir, const std::wstring& search) {
  Stop();
  dir_ = journalDir;
  search_ = LowerCase(search);
  stop_.store(false);
  ++reading_;
  thread_.reset(CreateThread(nullptr, 0, &Reader::Thread, this, 0, nullptr));
  if (!thread_) Thread(this);
  return reading_;
}

void Reader::Stop() {
  stop_.store(true);
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}

DWORD WINAPI Reader::Thread(void* self) {
  auto* r = static_cast<Reader*>(self);
  try {
    std::vector<Journal> journals = ListJournals(r->dir_, nullptr);
    for (const Journal& j : journals) {
      if (r->stop_.load()) break;
      auto drop = std::make_unique<Drop>();
      try {
        if (!ReadDrop(j, r->search_, r->stop_, *drop)) break;
      } catch (...) {
        // A journal that cannot be read through costs its own row alone.
        drop->state = State::Unreadable;
        drop->entries.clear();
      }
      if (!r->search_.empty() && drop->matches == 0) continue;
      if (PostMessageW(r->window_, r->dropMessage_, r->reading_,
                       reinterpret_cast<LPARAM>(drop.get())))
        drop.release();
    }
  } catch (...) {
    // What could not be read costs the rows not yet shown, never the window.
  }
  PostMessageW(r->window_, r->doneMessage_, r->reading_, 0);
  return 0;
}

}  // namespace pl::history
