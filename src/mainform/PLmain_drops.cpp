// The window's side of drops: the queue, the worker thread, the progress shown meanwhile and
// what a drop leaves on the window when it ends.
#include "mainform/PLmain.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/intread.h"

namespace pl {

namespace {

// A copy across volumes that takes longer than this shows how far it has come.
constexpr DWORD kShowPercentAfterMs = 500;
constexpr UINT kProgressIntervalMs = 100;

}  // namespace

std::wstring CountsText(DropJob::Kind kind, int32_t done, int32_t notDone) {
  const bool undo = kind == DropJob::Undo;
  return (undo ? L"undo:" : L"move:") + DecimalText<wchar_t>(done) +
         (undo ? L" / no undo:" : L" / no move:") + DecimalText<wchar_t>(notDone);
}

std::wstring ExplainedDetail(const EInOutError& e, bool restRemains) {
  std::wstring detail = e.Detail();
  const std::wstring why = SystemExplanation(static_cast<unsigned long>(e.ErrorCode));
  if (!why.empty()) detail += L"\n" + why;
  if (restRemains) detail += L"\n" + std::wstring(uitext::T(uitext::kRestNotMoved));
  return detail;
}

std::wstring BoxText(const EInOutError& e, bool restRemains) {
  return WithFinalPeriod(e.Message()) + L"\n" + ExplainedDetail(e, restRemains);
}

std::wstring DropJob::InHand() {
  AcquireSRWLockShared(&inHandLock_);
  std::wstring path = inHand_;
  ReleaseSRWLockShared(&inHandLock_);
  return path;
}

void DropJob::SetInHand(const std::wstring& path) {
  AcquireSRWLockExclusive(&inHandLock_);
  inHand_ = path;
  ReleaseSRWLockExclusive(&inHandLock_);
  fileStart.store(GetTickCount(), std::memory_order_relaxed);
}

DWORD WINAPI TForm1::DropThread(void* form) {
  auto* self = static_cast<TForm1*>(form);
  if (self->running_->kind == DropJob::Undo)
    self->RunUndo(*self->running_);
  else
    self->RunDrop(*self->running_);
  PostMessageW(self->hwnd_, kDropDoneMessage, 0, 0);
  return 0;
}

void TForm1::StartNextDrop() {
  if (running_) return;
  for (;;) {
    if (waiting_.empty()) {
      popQ->Enabled = false;
      return;
    }
    running_ = std::move(waiting_.front());
    waiting_.pop_front();
    if (running_->kind != DropJob::Undo || PrepareUndo(*running_)) break;
    running_.reset();  // nothing on record to undo
    RecordedDropCheck();
  }
  // What a drop resets at once: the counts and the notice of the drop before.
  MovedCount = 0;
  SkippedCount = 0;
  SetColor(Label1.Color());
  noticeShown_ = progressShown_ = false;
  statusBefore_ = StatusBar1.PanelText();
  InterlockedExchange(&stop_, 0);
  popQ->Enabled = true;
  worker_.reset(CreateThread(nullptr, 0, &TForm1::DropThread, this, 0, nullptr));
  if (!worker_) {  // no thread to be had: the drop runs here, as it always could
    DropThread(this);
    return;
  }
  SetTimer(hwnd_, kProgressTimer, kProgressIntervalMs, nullptr);
}

void TForm1::WaitForWorker() {
  if (worker_) WaitForSingleObject(worker_.get(), INFINITE);
  worker_.reset();
}


// The counts as they grow, the copy's percentage once it takes a while, and in the label's
// tooltip the file in hand.
void TForm1::ShowDropProgress() {
  if (!running_) return;
  DropJob& job = *running_;
  MovedCount = job.moved.load(std::memory_order_relaxed);
  SkippedCount = job.skipped.load(std::memory_order_relaxed);
  std::wstring text = CountsText(job.kind, MovedCount, SkippedCount);
  const int percent = job.copyPercent.load(std::memory_order_relaxed);
  if (percent >= 0 &&
      GetTickCount() - job.fileStart.load(std::memory_order_relaxed) >= kShowPercentAfterMs)
    text += L" (" + DecimalText<wchar_t>(percent) + L"%)";
  if (text != StatusBar1.PanelText()) {
    StatusBar1.SetPanelText(text);
    FitStatusText();
  }
  const std::wstring inHand = job.InHand();
  Label1.SetHint(inHand.empty() ? text : text + L"\n" + inHand);
  progressShown_ = true;
  if (job.collided.load(std::memory_order_relaxed) && !noticeShown_) {
    FormColorNotice();
    noticeShown_ = true;
  }
}

// What the drop leaves is what it always left: the counts after its last whole item (or
// what was moved, when it was stopped), the notice, the folder last moved into; then the
// box of a refused move, and only after it the next drop.
void TForm1::OnDropDone() {
  WaitForWorker();
  KillTimer(hwnd_, kProgressTimer);
  if (!running_) return;
  std::unique_ptr<DropJob> job = std::move(running_);
  MovedCount = job->moved.load();
  SkippedCount = job->skipped.load();
  for (size_t i = 0; i < job->itemsStarted; ++i) {
    DropName = job->items[i].path;
    if (job->items[i].outside) DropRoot = job->items[i].root;
  }
  if (!job->lastTargetDir.empty()) LastTargetDir = job->lastTargetDir;
  if (job->collided && !noticeShown_) FormColorNotice();
  if (job->stopped || job->kind == DropJob::Undo)
    ShowStatus(CountsText(job->kind, MovedCount, SkippedCount));
  else if (job->itemsDone > 0)
    ShowStatus(CountsText(job->kind, job->movedAtItem, job->skippedAtItem));
  else if (progressShown_)
    ShowStatus(statusBefore_);
  // Under the counts: what the drop left where it was, and a record that could not be kept.
  std::wstring hint = StatusBar1.PanelText();
  if (const int32_t left = job->leftBehind.load())
    hint += L"\n" + std::wstring(uitext::T(uitext::kLeftBehindPrefix)) + DecimalText<wchar_t>(left) +
            uitext::T(uitext::kRecordedIn) + RecordPath();
  if (job->record && job->record->Failed())
    hint += L"\n" + std::wstring(uitext::T(uitext::kRecordNotWritten)) + RecordPath();
  if (hint != StatusBar1.PanelText()) Label1.SetHint(hint);
  if (job->kind == DropJob::Undo) {
    RecordedDropCheck();
  } else if (MovedCount > 0 && job->record && !job->record->Failed()) {
    undoable_ = true;
    UpdateUndoItem();
  }
  popQ->Enabled = !waiting_.empty();
  if (job->failure) {
    const bool restRemains = job->restRemains;
    GuardedCall([&job, restRemains] {
      try {
        std::rethrow_exception(job->failure);
      } catch (const EInOutError& e) {
        // Under the message and the file: why, in the system's words, and what was not done.
        throw EInOutError(e.ErrorCode, e.Message(), ExplainedDetail(e, restRemains));
      }
    });
  }
  StartNextDrop();
}

void TForm1::StopDrops() {
  waiting_.clear();
  if (running_) InterlockedExchange(&stop_, 1);
}

void TForm1::popQClick(void*) { StopDrops(); }

}  // namespace pl
