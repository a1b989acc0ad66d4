// The folder of journals in the user's profile: one file per drop, read for what Ctrl+Z
// would take back and what the start-up clean-up must close, and pruned by count and age.
// The lines themselves are read and written through JournalFormat.
#pragma once
#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "mainform/DropJob.h"
#include "platform/fs/identity.h"
#include "platform/record.h"

namespace pl {

// Where the journals of a program folder are kept: %LOCALAPPDATA%\PathLeap\<name>-<hash>\,
// the hash taken from the folder's final path upper-cased, so that a short name, a mapped
// drive or a subst of it all lead to one folder. Empty when the profile is not known.
std::wstring JournalFolderFor(const std::wstring& programFolder);
// The folder the journals were kept in beside the record before.
std::wstring EarlierJournalFolder(const std::wstring& recordPath);
// The journals' folder and its parent, made for this user alone; true when it is there.
bool MakeJournalFolder(const std::wstring& dir);
// This user's journals in the earlier folder move to dir, once; another's stay there and
// are never read.
void TakeOverJournals(const std::wstring& earlier, const std::wstring& dir);
// A drop's journal is named by its job's id: "20260101-000000000-1234-1.log".
bool IsJournalName(const std::wstring& name);

// One drop's journal as far as its first and last lines tell.
struct Journal {
  std::wstring path, id, time, source, destination;
  ULONGLONG size = 0;
  ProcessIdentity owner;
  // its first line is a drop's header with all its fields, of this user on this machine and
  // with its file's own id, and the file belongs to this user
  bool valid = false;
  bool closed = false;     // its last line closes a job (else a job runs, or was cut off)
  bool forgotten = false;  // its files are no longer kept
  bool copy = false;       // its files were copied, their sources kept
  bool told = false;       // and a Ctrl+Z was told so
  bool countKnown = false;
  ULONGLONG remaining = 0;  // files still to be taken back, when countKnown
  // It cannot be read now: another program holds it open without sharing it (then only
  // its name tells when the drop was made, unless an earlier reading did), or, damaged, its
  // lines do not end as the record's do (then its header and last line are read as far as
  // they go).
  bool unreadable = false;
  bool damaged = false;
  bool toldHere = false;  // this window has said it is no longer kept, or cannot be read
  // Not closed: whether its last job is an undo, and whose; read when first asked.
  bool openKnown = false, openUndo = false;
  ProcessIdentity undoer;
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
  // The journals this window has said are no longer kept, or cannot be read: each is said
  // once in every window.
  std::set<std::wstring> told;
};

// A file that undo left for a reason that passes (no access now, in use, its volume or its
// folder not there): its line is not final, and the next undo of the drop tries it again.
bool StaysForNow(const std::wstring& reason, ULONGLONG error);

// What a journal holds for undo, read through once: how many moved (or copied) lines the drop's part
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
// One journal read by its path, as ListJournals reads each it lists.
Journal ReadJournal(const std::wstring& path);
// How many files of a drop are still to be taken back: from its last line, or where a job
// on it was cut off, from the whole of it.
ULONGLONG Remaining(Journal& j);
// The drop Ctrl+Z takes back in this process's window: its own latest drop not yet undone;
// where it has made none, the latest of this user on this machine; where all of its own
// are undone, the latest of this user not made by another window still open. Never
// another user's or machine's, nor one another window is still dropping. A drop that
// another window is undoing right now, one that cannot be read and one no longer kept are
// chosen too, so that Ctrl+Z says so; the last two once in each window (a journal held by
// another program, each time until it is let go).
// All of it within one pair of folders: a drop of another pair is never chosen; one whose
// folders cannot be read is taken as possibly of this pair, to be named, never taken back.
Journal* ChooseDrop(std::vector<Journal>& journals, const FolderPair& pair);
// The drop is of the pair, or its folders are not known.
bool OfPair(const Journal& j, const FolderPair& pair);
// What Ctrl+Z finds for the pair given (always the first), then for each other pair of
// the kept drops, newest first: the window looks its folders up there when its menu opens.
std::vector<UndoOffer> OffersByPair(std::vector<Journal>& journals, const FolderPair& first);
// Its last job is an undo that another process runs this moment.
bool UndoneElsewhere(Journal& j);
// What the undo item names; for a journal that cannot be read, as far as it is known.
UndoOffer OfferOf(Journal* j);
// The journal's first and last lines still say what they said when it was listed: a journal
// rewritten in place keeps its size, time and id, and the folder's listing cannot tell.
bool StillAsListed(const Journal& j);
// Keeps the last 20 drops always, and every drop of the last week up to 256 MiB; older
// drops leave whole. Only journals count: a file that is not one stays and weighs nothing,
// and a journal larger than the whole bound pushes no other out. The list is the folder's,
// newest first, and is kept as the folder now is. Called under the record's lock.
void Prune(std::vector<Journal>& journals);

}  // namespace pl
