// What the history window shows of each kept drop, read from the journals on a thread of
// its own: each journal streamed once, and per drop only its summary kept (and, for a
// search, the first entries that match), whatever the journals' sizes.
#pragma once
#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

#include "mainform/JournalFormat.h"
#include "platform/handles.h"

namespace pl {

struct Journal;

namespace history {

enum class State { Moved, Stopped, Failed, PartlyBack, Back, Forgotten, Unreadable, Moving };

// An entry of a drop whose name matched the search.
struct Entry {
  enum What { Moved, NotMoved, Left } what = Moved;
  std::wstring source, target;
};

// One drop's journal as the history shows it.
struct Drop {
  std::wstring id, path, time, source, destination;
  std::wstring restOf;      // the earlier drop whose rest this one moved
  std::wstring lastTarget;  // the folder of the last file moved
  ULONGLONG moved = 0, notMoved = 0, left = 0, undone = 0;
  journal::Number total, neverTried;  // where the journal says so
  State state = State::Moved;
  bool hasItems = false;  // its dropped items are on record
  bool cutShort = false;  // stopped or failed: what it left may be moved later
  bool copy = false;
  // For a search: how many entries matched, and the first of them.
  ULONGLONG matches = 0;
  std::vector<Entry> entries;
  static constexpr size_t kEntriesKept = 50;
};

// "2026-12-16T19:04:32+09:00" as the list shows it: "2026-12-16 19:04:32".
std::wstring ShownTime(const std::wstring& recordTime);
// A text with each "%" replaced by the next of `parts`.
std::wstring Fill(const wchar_t* pattern, std::initializer_list<const wchar_t*> parts);

// Reads one journal as listed; `search` folded, empty for none. Stops early (false) when
// `stop` is set. A journal that cannot be read, or is not this user's own, is unreadable.
bool ReadDrop(const Journal& journal, const std::wstring& search, const std::atomic<bool>& stop,
              Drop& drop);

// The items of an earlier drop still at their source: read from its journal, when it is
// this user's own and of those folders.
std::vector<std::wstring> ItemsStillThere(const std::wstring& journalDir, const std::wstring& id,
                                          const std::wstring& source,
                                          const std::wstring& destination);

// The thread that lists and reads the journals, posting each drop to a window as it is read
// (a Drop allocated with new, the LPARAM; the WPARAM the reading's number), and a last
// message when it is through.
class Reader {
 public:
  Reader(HWND window, UINT dropMessage, UINT doneMessage)
      : window_(window), dropMessage_(dropMessage), doneMessage_(doneMessage) {}
  ~Reader() { Stop(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  // Starts a new reading, after stopping the one under way; gives its number.
  unsigned Start(const std::wstring& journalDir, const std::wstring& search);
  void Stop();

 private:
  static DWORD WINAPI Thread(void* self);
  HWND window_;
  UINT dropMessage_, doneMessage_;
  std::wstring dir_, search_;
  unsigned reading_ = 0;
  std::atomic<bool> stop_{false};
  KernelHandle thread_;
};

}  // namespace history
}  // namespace pl
