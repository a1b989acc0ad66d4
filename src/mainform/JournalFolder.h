// The folder of journals beside the record: one file per drop, read for what Ctrl+Z would
// take back and what the start-up clean-up must close, and pruned by count and age. The
// lines themselves are read and written through JournalFormat.
#pragma once
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mainform/DropJob.h"
#include "platform/fs/identity.h"
#include "platform/record.h"

namespace pl {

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

// What the journals of one folder said when last read, each with what the folder's listing
// showed of it then. The worker keeps it from job to job: a journal with the same size,
// last write and id is not read again, so that a week of kept drops costs each job one
// listing, not a reading of every journal. Every change the program makes to a journal
// (lines added, a journal replaced by its forgotten form) changes its size or its id.
class JournalCache {
 public:
  struct Seen {
    FileStamp stamp;
    FileNumber id;
    Journal journal;
  };
  std::wstring dir;
  std::map<std::wstring, Seen> byName;
};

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
Scan ScanJournal(LineReader& reader);

// The journals of a record's folder, newest first. Without a cache every journal is read.
std::vector<Journal> ListJournals(const std::wstring& dir, JournalCache* cache);
// How many files of a drop are still to be taken back: from its last line, or where a job
// on it was cut off, from the whole of it.
ULONGLONG Remaining(Journal& j);
// The drop Ctrl+Z takes back in this process's window: its own latest drop not yet undone;
// where it has made none, the latest of this user on this machine; where all of its own
// are undone, the latest of this user not made by another window still open. Never
// another user's or machine's, nor one another window is still at work on.
Journal* ChooseDrop(std::vector<Journal>& journals);
UndoOffer OfferOf(Journal* j);
// The journal's first and last lines still say what they said when it was listed: a journal
// rewritten in place keeps its size, time and id, and the folder's listing cannot tell.
bool StillAsListed(const Journal& j);
// Keeps at least the last 20 drops and every drop of the last week, up to 256 MiB; older
// drops leave whole. The list is the folder's, newest first, and is kept as the folder now
// is. Called under the record's lock.
void Prune(std::vector<Journal>& journals);

}  // namespace pl
