// A job of the worker: one drop, the undoing of one, or the start-up clean-up. Its parts say
// who may touch what. The request is the window's, made before the job starts and const
// from then on. The progress is the only part both threads touch: atomics, and the file in
// hand under its lock. The result is the worker's while the thread runs; the window gets it
// only from a FinishedJob, which the worker gives back once the thread has ended.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/record.h"
#include "platform/shell.h"

namespace pl {

class EInOutError;

// The root a dropped path keeps its place below: the source folder, or for a path outside
// it (`outside`) the root of its own drive or share.
std::wstring RootOf(const std::wstring& path, const std::wstring& source, bool& outside);
// The same for every path of one drop, the source folder's case mapped once.
class RootFinder {
 public:
  explicit RootFinder(const std::wstring& source);
  std::wstring Of(const std::wstring& path, bool& outside) const;

 private:
  std::wstring source_, lowerSource_;
  mutable std::wstring prefix_;
};
// The part of a dropped path below its root, as the mover takes it: empty for the root
// itself, spelt with or without its backslash (the source folder, a drive or share root).
std::wstring BelowRoot(const std::wstring& path, const std::wstring& root);

// A window's folders: the source and the destination it shows, each ending in a backslash.
struct FolderPair {
  std::wstring source, destination;
};
// Folders compared as their names are: without regard to case, with or without the final
// backslash.
bool SameFolder(const std::wstring& a, const std::wstring& b);
bool SamePair(const FolderPair& a, const FolderPair& b);

// What Ctrl+Z would take back next, as the menu names it.
struct UndoOffer {
  FolderPair pair;      // the folders it was chosen for
  bool chosen = false;  // Ctrl+Z finds a drop there: to take back, or to say why it cannot
  bool any = false;
  std::wstring time;         // when the drop was made, local time "MM/DD hh:mm"
  int64_t files = 0;         // files it moved that are not yet taken back; -1: not known
  std::wstring destination;  // the drop's destination folder
};

// What the window asks for.
struct DropRequest {
  enum Kind { Drop, Undo, Tidy };
  Kind kind = Drop;
  // Where the record lives: the readable record and the folder of journals beside it (one
  // file per drop). Empty: nothing is recorded.
  std::wstring logPath, journalDir;
  struct Item {
    std::wstring path, root;
    bool outside = false;  // not in the source folder: its root is its drive's
  };
  std::vector<Item> items;
  // A drop's list as it came, its names not yet read: the worker reads them into the
  // result's items. Empty: the items above are the drop's.
  shell::DropList list;
  std::wstring source, destination;  // as shown when it was dropped (or asked)
  std::wstring note;  // said after the counts at its end (names given that named nothing)
  bool copy = false;  // a drop whose files are copied, their sources kept
  // An undo of this drop (by its id) rather than the one Ctrl+Z would take.
  std::wstring undoId;
  // A drop of what this earlier drop (by its id) left at its source: its items are read
  // from that drop's journal.
  std::wstring restOf;
};

// Written by the worker while it runs, read by the window's timer.
class DropProgress {
 public:
  std::atomic<int32_t> moved{0}, skipped{0};
  std::atomic<bool> collided{false};
  std::atomic<int32_t> leftBehind{0};  // entries the walk passed over
  // Every entry of the job, moved, not moved or left; -1 until the walk has counted them.
  std::atomic<int64_t> total{-1};
  // Files the walk has found so far, while it still lists.
  std::atomic<int64_t> counted{0};
  std::atomic<int> copyPercent{-1};
  std::atomic<DWORD> fileStart{0};  // tick count when the file in hand was taken
  std::wstring InHand() const;      // the file in hand
  void SetInHand(const std::wstring& path);
  // An undo: the drop it takes back, once chosen (by Ctrl+Z as by the history).
  std::wstring Undoing() const;
  void SetUndoing(const std::wstring& id);

 private:
  mutable SRWLOCK inHandLock_ = SRWLOCK_INIT;
  std::wstring inHand_, undoing_;
};

// What the job leaves, written by the worker alone.
struct DropResult {
  std::unique_ptr<RecordWriter> record;  // the job's record, when it keeps one
  std::vector<DropRequest::Item> items;  // a drop's items, as read from its list
  size_t itemsStarted = 0;
  std::wstring lastTargetDir;
  bool stopped = false;
  std::exception_ptr failure;
  bool restRemains = false;  // a failure left entries of the drop not yet handled
  // The first entries it did not move, with why (the record's word), for the tooltip.
  static constexpr size_t kNamedNotMoved = 5;
  std::vector<std::pair<std::wstring, std::wstring>> notMoved;
  // An undo: whether it found a drop to take back, or only one no longer kept, one another
  // window is taking back this moment, or one whose record cannot be read (named as far as
  // it is known: files -1 where their number is not).
  enum class Found { Nothing, Forgotten, Drop, Elsewhere, Unreadable } found = Found::Nothing;
  UndoOffer named;
  // Files it left for a reason that passes: the next Ctrl+Z tries them again.
  int32_t notYet = 0;
  // Copies it left because their volume keeps no Recycle Bin: never deleted for good.
  int32_t notRecycled = 0;
  // A line written before the job's own writer was made could not be written.
  bool recordFailed = false;
  // What Ctrl+Z would find after this job: for the job's own folders first, then for every
  // other pair of the kept drops, newest first.
  std::vector<UndoOffer> offers;
  // A drop: the entries its walk counted, and how many of them were never tried; -1 where
  // the walk did not finish.
  int64_t total = -1, untried = -1;
  // An undo: the volumes whose files it knew by path, size and times, having no unique ids.
  std::vector<std::wstring> checkedWithoutIds;
};

class DropJob {
 public:
  explicit DropJob(DropRequest request) : request(std::move(request)) {}
  DropJob(const DropJob&) = delete;
  DropJob& operator=(const DropJob&) = delete;

  const DropRequest request;
  DropProgress progress;
  // Which job of the worker this is: its done message carries it.
  unsigned Serial() const { return serial_; }

 private:
  friend class DropWorker;
  friend class FinishedJob;
  DropResult result_;
  unsigned serial_ = 0;
};

// A job whose thread has ended, given back to the window: now its result may be read.
class FinishedJob {
 public:
  explicit operator bool() const { return job_ != nullptr; }
  const DropRequest& Request() const { return job_->request; }
  const DropProgress& Progress() const { return job_->progress; }
  const DropResult& Result() const { return job_->result_; }
  const std::vector<DropRequest::Item>& Items() const;
  // What Ctrl+Z finds after the job, handed over whole: the window keeps it.
  std::vector<UndoOffer> TakeOffers() { return std::move(job_->result_.offers); }

 private:
  friend class DropWorker;
  explicit FinishedJob(std::unique_ptr<DropJob> job) : job_(std::move(job)) {}
  std::unique_ptr<DropJob> job_;
};

// A drop's items: ReadDropItems reads its list, if it has one, into the result's items,
// each with its root; DropItems gives those, or the request's own.
void ReadDropItems(const DropRequest& request, DropResult& result);
const std::vector<DropRequest::Item>& DropItems(const DropRequest& request, const DropResult& result);

// "move:N / no move:M", for a copy drop "copy:N / no copy:M", for an undo "undo:N / no undo:M".
std::wstring CountsText(DropRequest::Kind kind, int32_t done, int32_t notDone, bool copy = false);
// What the error box says below a refused move's message: the file, the system's own
// explanation, and whether the rest of the drop was left; and the whole box's text.
std::wstring ExplainedDetail(const EInOutError& e, bool restRemains);
std::wstring BoxText(const EInOutError& e, bool restRemains);
// The same for a failure of the library's own checks on the worker: no message for a user,
// but what was being done, and whether the rest of the drop was left.
std::wstring InternalDetail(bool restRemains);
std::wstring InternalBoxText(bool restRemains);

}  // namespace pl
