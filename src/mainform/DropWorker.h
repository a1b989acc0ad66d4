// The worker: one thread that carries out drops, undos and the start-up clean-up one at a
// time, in the order they came. It owns the queue, the stop flag, the walk, the moves, undo
// and the record; it never touches a window. The window gives it jobs, reads the running
// job's counters on a timer, and takes each job back when the done message comes.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/record.h"

namespace pl {

class RecordWriter;
class EInOutError;
// What the journals of the drops folder said when last read; the worker keeps it from job
// to job, and a journal is read again once its listing shows it changed.
class JournalCache;
std::shared_ptr<JournalCache> NewJournalCache();

// What Ctrl+Z would take back next, as the menu names it.
struct UndoOffer {
  bool any = false;
  std::wstring time;         // when the drop was made, local time "MM/DD hh:mm"
  int64_t files = 0;         // files it moved that are not yet taken back
  std::wstring destination;  // the drop's destination folder
};

// One drop, the undoing of one, or the start-up clean-up.
struct DropJob {
  enum Kind { Drop, Undo, Tidy };
  Kind kind = Drop;
  // Where the record lives: the readable record and the folder of journals beside it (one
  // file per drop). Empty: nothing is recorded.
  std::wstring logPath, journalDir;
  std::wstring id;  // names the drop in the record
  std::shared_ptr<JournalCache> journals;  // the worker's, while the job runs
  std::unique_ptr<RecordWriter> record;
  DropJob();
  ~DropJob();

  struct Item {
    std::wstring path, root;
    bool outside = false;  // not in the source folder: its root is its drive's
  };
  std::vector<Item> items;
  std::wstring source, destination;  // as shown when it was dropped

  // Written by the worker while it runs, read by the window's timer.
  std::atomic<int32_t> moved{0}, skipped{0};
  std::atomic<bool> collided{false};
  std::atomic<int32_t> leftBehind{0};  // entries the walk passed over
  // Every entry of the job, moved, not moved or left; -1 until the walk has counted them.
  std::atomic<int64_t> total{-1};
  // Files the walk has found so far, while it still lists.
  std::atomic<int64_t> counted{0};
  std::atomic<int> copyPercent{-1};
  std::atomic<DWORD> fileStart{0};  // tick count when the file in hand was taken
  std::wstring InHand();            // the file in hand
  void SetInHand(const std::wstring& path);

  // Written by the worker, read by the window once the worker has ended.
  size_t itemsStarted = 0;
  std::wstring lastTargetDir;
  bool stopped = false;
  std::exception_ptr failure;
  bool restRemains = false;  // a failure left entries of the drop not yet handled
  // The first entries it did not move, with why (the record's word), for the tooltip.
  static constexpr size_t kNamedNotMoved = 5;
  std::vector<std::pair<std::wstring, std::wstring>> notMoved;
  // An undo: whether it found a drop to take back, or only one no longer kept.
  enum class Found { Nothing, Forgotten, Drop } found = Found::Nothing;
  UndoOffer offer;  // what Ctrl+Z would take back after this job
  unsigned serial = 0;  // which job of the worker this is: its done message carries it

 private:
  SRWLOCK inHandLock_ = SRWLOCK_INIT;
  std::wstring inHand_;
};

// "move:N / no move:M", or for an undo "undo:N / no undo:M".
std::wstring CountsText(DropJob::Kind kind, int32_t done, int32_t notDone);
// What the error box says below a refused move's message: the file, the system's own
// explanation, and whether the rest of the drop was left; and the whole box's text.
std::wstring ExplainedDetail(const EInOutError& e, bool restRemains);
std::wstring BoxText(const EInOutError& e, bool restRemains);
// The local time as the record writes it: ISO 8601 with the offset from UTC.
std::wstring RecordTime();

// The test bed's hold on the worker, called on the worker thread: before each file is
// moved, before a copy across volumes starts, during it after each part, and before the
// walk lists a folder (with the folder).
enum class MoverStep { Move, Copy, CopyMidway, List };
extern std::function<void(const std::wstring& source, MoverStep step)> MoverHook;

// The walk and the moves of one job, on the thread that calls it.
class Mover {
 public:
  Mover(DropJob& job, volatile LONG* stop);
  Mover(const Mover&) = delete;
  Mover& operator=(const Mover&) = delete;

  // One file, or one tree, below a root: the target is the destination plus the same
  // relative path. False when a file was at the target.
  bool MoveOneFile(const std::wstring& root, const std::wstring& relative);
  void MoveTree(const std::wstring& root, const std::wstring& folder);
  void RunDrop();
  void RunUndo();
  void RunTidy();

 private:
  struct Listed;
  struct TreePlan;
  void PlanTree(const std::wstring& folder, TreePlan& plan);
  void MovePlan(const std::wstring& root, const TreePlan& plan);
  void Note(const std::vector<std::wstring>& fields);
  bool OpenRecord(const std::vector<std::wstring>& header);
  // The closing line: its fields, then the job's duration in seconds.
  void CloseRecord(std::vector<std::wstring> last);
  void LearnDestination();
  bool IsDestination(const std::wstring& folder);
  bool MayBeDestination(const std::wstring& name);
  bool LiesInDestination(const std::wstring& folder);
  bool RootIsDestination(const std::wstring& root);
  // Why an entry stays: a stable word and the system's error number (0: none).
  void LeaveBehind(const std::wstring& path, const wchar_t* why, DWORD error = 0);
  void NotMoved(const std::wstring& source, const std::wstring& target, MoveOutcome why);
  bool MoveFileOfDrop(const std::wstring& root, const std::wstring& relative,
                      const Listed* listed);
  void WalkTree(const std::wstring& root, const std::wstring& folder);

  DropJob& job_;
  MoveControl control_;
  bool destinationKnown_ = false, destinationFound_ = false;
  FileId destinationId_;
  // The destination's own name in its parent: only a sub-folder so named can be it.
  bool destinationNamed_ = false;
  std::wstring destinationName_;
  std::set<std::wstring> outsideDestination_;  // folders known not to lie in it
  std::wstring root_;  // the root last asked about, and whether it is the destination
  bool rootChecked_ = false, rootIsDestination_ = false;
  std::wstring ensuredDir_;  // the target folder last made or found
  std::wstring sourceVolumeRoot_;  // the root whose volume serial was asked last
  DWORD sourceVolume_ = 0, destinationVolume_ = 0;
  bool destinationVolumeKnown_ = false;
  MoveHint moveHint_;
  std::wstring relative_, source_, target_;  // the file in hand, in buffers kept for the next
  RecordLineBuilder line_;
  DWORD began_ = GetTickCount();  // for the closing line's duration
};

class DropWorker {
 public:
  // The done message is posted to the window when a job ends, with the job's serial number
  // as its WPARAM.
  DropWorker(HWND window, UINT doneMessage);
  ~DropWorker();
  DropWorker(const DropWorker&) = delete;
  DropWorker& operator=(const DropWorker&) = delete;

  // The job waits its turn; StartNext starts it.
  void Add(std::unique_ptr<DropJob> job);
  // Starts the next waiting job unless one runs; false when none was started.
  bool StartNext();
  bool Pending() const { return running_ != nullptr || !waiting_.empty(); }
  bool Waiting() const { return !waiting_.empty(); }
  // The running job, for its counters; null when none runs.
  DropJob* Running() const { return running_.get(); }
  // Stops the running job after the file in hand and forgets the waiting drops.
  void Stop();
  // Waits up to `ms` for the running job's thread to end; true when it has (or none runs).
  bool WaitEnded(DWORD ms) const {
    return !thread_ || WaitForSingleObject(thread_.get(), ms) != WAIT_TIMEOUT;
  }
  bool StopRequested() const { return InterlockedCompareExchange(&stop_, 0, 0) != 0; }
  // Once the done message came (or to end): waits for the thread and gives back its job.
  std::unique_ptr<DropJob> Finish();
  // The running job's thread has ended, whether or not its done message came.
  bool Ended() const;

 private:
  static DWORD WINAPI Thread(void* self);
  HWND window_;
  UINT doneMessage_;
  std::unique_ptr<DropJob> running_;
  std::deque<std::unique_ptr<DropJob>> waiting_;
  KernelHandle thread_;
  std::shared_ptr<JournalCache> journals_ = NewJournalCache();
  unsigned serial_ = 0;
  mutable volatile LONG stop_ = 0;
};

}  // namespace pl
