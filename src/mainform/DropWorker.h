// The worker: one thread that carries out drops, undos and the start-up clean-up one at a
// time, in the order they came. It owns the queue, the stop flag and the journals' cache;
// the Mover does the work of each job on its thread, and never touches a window. The window
// gives it jobs, reads the running job's counters on a timer, and takes each job back when
// the done message comes.
#pragma once
#include <windows.h>

#include <deque>
#include <memory>

#include "mainform/DropJob.h"
#include "platform/handles.h"

namespace pl {

// What the journals of the drops folder said when last read; the worker keeps it from job
// to job, and a journal is read again once its listing shows it changed.
class JournalCache;

class DropWorker {
 public:
  // The done message is posted to the window when a job ends, with the job's serial number
  // as its WPARAM.
  DropWorker(HWND window, UINT doneMessage);
  ~DropWorker();
  DropWorker(const DropWorker&) = delete;
  DropWorker& operator=(const DropWorker&) = delete;

  // The job waits its turn; StartNext starts it.
  void Add(DropRequest request);
  // Starts the next waiting job unless one runs; false when none was started.
  bool StartNext();
  bool Pending() const { return running_ != nullptr || !waiting_.empty(); }
  bool Waiting() const { return !waiting_.empty(); }
  // The running job, for its request and progress; null when none runs.
  const DropJob* Running() const { return running_.get(); }
  // Stops the running job after the file in hand and forgets the waiting drops.
  void Stop();
  // Waits up to `ms` for the running job's thread to end; true when it has (or none runs).
  bool WaitEnded(DWORD ms) const {
    return !thread_ || WaitForSingleObject(thread_.get(), ms) != WAIT_TIMEOUT;
  }
  bool StopRequested() const { return InterlockedCompareExchange(&stop_, 0, 0) != 0; }
  // Once the done message came (or to end): waits for the thread and gives back its job,
  // empty when none ran.
  FinishedJob Finish();
  // The running job's thread has ended, whether or not its done message came.
  bool Ended() const;

 private:
  static DWORD WINAPI Thread(void* self);
  HWND window_;
  UINT doneMessage_;
  std::unique_ptr<DropJob> running_;
  std::deque<std::unique_ptr<DropJob>> waiting_;
  KernelHandle thread_;
  std::unique_ptr<JournalCache> journals_;  // used on the worker's thread only
  unsigned serial_ = 0;
  mutable volatile LONG stop_ = 0;
};

}  // namespace pl
