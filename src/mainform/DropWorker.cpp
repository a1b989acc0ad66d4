// The worker's thread and queue.
#include "mainform/DropWorker.h"

#include "mainform/DropMover.h"
#include "mainform/JournalFolder.h"
#include "platform/system_functions.h"

namespace pl {

DropWorker::DropWorker(HWND window, UINT doneMessage)
    : window_(window), doneMessage_(doneMessage), journals_(std::make_unique<JournalCache>()) {}

DropWorker::~DropWorker() {
  Stop();
  Finish();
}

void DropWorker::Add(DropRequest request) {
  waiting_.push_back(std::make_unique<DropJob>(std::move(request)));
}

bool DropWorker::StartNext() {
  if (running_ || waiting_.empty()) return false;
  running_ = std::move(waiting_.front());
  waiting_.pop_front();
  running_->serial_ = ++serial_;
  InterlockedExchange(&stop_, 0);
  // Done at start-up already; here too, so that no host of the worker can make a thread
  // before every system function it reads has been looked up.
  ResolveSystemFunctions();
  ResolveLibraryFunctions();
  thread_.reset(CreateThread(nullptr, 0, &DropWorker::Thread, this, 0, nullptr));
  if (!thread_) Thread(this);  // no thread to be had: the job runs here, as it always could
  return true;
}

// One guard around each job: nothing thrown on the worker ends the program; a failure
// goes back to the window with the job.
DWORD WINAPI DropWorker::Thread(void* self) {
  auto* worker = static_cast<DropWorker*>(self);
  DropJob& job = *worker->running_;
  try {
    Mover mover(job.request, job.progress, job.result_, &worker->stop_, worker->journals_.get());
    switch (job.request.kind) {
      case DropRequest::Drop: mover.RunDrop(); break;
      case DropRequest::Undo: mover.RunUndo(); break;
      case DropRequest::Tidy: mover.RunTidy(); break;
    }
  } catch (...) {
    if (!job.result_.failure) job.result_.failure = std::current_exception();
  }
  // A post that fails is made up for by the window's timer, which sees the thread ended.
  PostMessageW(worker->window_, worker->doneMessage_, job.serial_, 0);
  return 0;
}

void DropWorker::Stop() {
  waiting_.clear();
  if (running_) InterlockedExchange(&stop_, 1);
}

FinishedJob DropWorker::Finish() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
  return FinishedJob(std::move(running_));
}

bool DropWorker::Ended() const {
  return running_ && (!thread_ || WaitForSingleObject(thread_.get(), 0) == WAIT_OBJECT_0);
}

}  // namespace pl
