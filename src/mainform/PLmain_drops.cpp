// The window's side of drops: starting the worker's jobs, the progress shown meanwhile and
// what a job leaves on the window when it ends.
#include <algorithm>

#include "mainform/PLmain.h"
#include "mainform/HistoryWindow.h"
#include "platform/application.h"
#include "platform/fs/folders.h"
#include "rules/pathrules.h"
#include "platform/errors.h"
#include "platform/guard.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"
#include "rules/intread.h"

namespace pl {

namespace {

// A copy across volumes that takes longer than this shows how far it has come.
constexpr DWORD kShowPercentAfterMs = 500;
// Four times a second: each update repaints the status bar, and the window's thread shares
// the system with the worker.
constexpr UINT kProgressIntervalMs = 250;
// A job running this long shows the time it has left.
constexpr DWORD kShowTimeLeftAfterMs = 2000;
// After a count that the walk is still adding to; the same in every language.
constexpr wchar_t kStillCounting[] = L"\u2026";

using uitext::Grouped;

// The first entries a drop did not move, each with why, and how many more.
std::wstring NotMovedLines(const DropProgress& progress, const DropResult& result) {
  namespace t = uitext;
  std::wstring lines;
  for (const auto& [path, why] : result.notMoved) {
    const t::Text& text = why == L"exists"   ? t::kWhyExists
                          : why == L"folder" ? t::kWhyFolder
                          : why == L"dot"    ? t::kWhyDot
                          : why == L"hidden" ? t::kWhyHidden
                          : why == L"link"   ? t::kWhyLink
                          : why == L"replaced" ? t::kWhyReplaced
                          : why == L"inside" ? t::kWhyInside
                                             : t::kWhyUnlistable;
    lines += L"\n" + std::wstring(t::T(text)) + path;
  }
  const int64_t all = static_cast<int64_t>(progress.skipped.load()) + progress.leftBehind.load();
  if (all > static_cast<int64_t>(result.notMoved.size()))
    lines += L"\n" + std::wstring(t::T(t::kMoreNotMovedPrefix)) +
             Grouped(all - static_cast<int64_t>(result.notMoved.size())) +
             t::T(t::kMoreNotMovedSuffix);
  return lines;
}

}  // namespace

void TForm1::UpdateShutdownRequest() {
  const DropJob* running = worker_->Running();
  const bool moving = (running && running->request.kind != DropRequest::Tidy) || worker_->Waiting();
  if (moving == shutdownBlocked_) return;
  shutdownBlocked_ = moving;
  if (moving)
    Ui().BlockShutdown(hwnd_, uitext::T(uitext::kShutdownReason));
  else
    Ui().AllowShutdown(hwnd_);
}

void TForm1::StartNextDrop() {
  struct Update {
    TForm1& form;
    ~Update() { form.UpdateShutdownRequest(); }
  } update{*this};
  if (!worker_->StartNext()) {
    const DropJob* running = worker_->Running();
    popQ->Enabled = (running && running->request.kind != DropRequest::Tidy) || worker_->Waiting();
    return;
  }
  const DropJob& job = *worker_->Running();
  SetTimer(hwnd_, kProgressTimer, kProgressIntervalMs, nullptr);
  if (job.request.kind == DropRequest::Tidy) return;
  jobStart_ = GetTickCount();
  // The window keeps its size and place: the drop target stays under the mouse.
  StatusBar1.SetProgress(0);
  // What a drop resets at once: the counts and the notice of the drop before.
  MovedCount = 0;
  SkippedCount = 0;
  SetColor(Label1.Color());
  noticeShown_ = progressShown_ = false;
  statusBefore_ = StatusBar1.PanelText();
  popQ->Enabled = true;
}

// The counts as they grow, the copy's percentage once it takes a while, and in the label's
// tooltip the file in hand.
void TForm1::ShowDropProgress() {
  // A done message that could not be posted is made up for here.
  if (worker_->Ended()) return OnDropDone(worker_->Running()->Serial());
  const DropJob* running = worker_->Running();
  if (!running || running->request.kind == DropRequest::Tidy) return;
  const DropProgress& progress = running->progress;
  MovedCount = progress.moved.load(std::memory_order_relaxed);
  SkippedCount = progress.skipped.load(std::memory_order_relaxed);
  std::wstring text = CountsText(running->request.kind, MovedCount, SkippedCount, running->request.copy);
  // How many entries of the total are done, once the walk has counted them.
  const int64_t total = progress.total.load(std::memory_order_relaxed);
  const int64_t done = int64_t{MovedCount} + SkippedCount + progress.leftBehind.load(std::memory_order_relaxed);
  if (total >= 0) {
    text += L" (" + Grouped(done) + L"/" + Grouped(total) + L")";
  } else if (const int64_t found = progress.counted.load(std::memory_order_relaxed) +
                                   progress.leftBehind.load(std::memory_order_relaxed)) {
    // A walk that lists for long shows what it has found so far, marked as still growing.
    text += L" (" + Grouped(done) + L"/" + Grouped(found) + kStillCounting + L")";
  }
  const int percent = progress.copyPercent.load(std::memory_order_relaxed);
  if (percent >= 0 &&
      GetTickCount() - progress.fileStart.load(std::memory_order_relaxed) >= kShowPercentAfterMs)
    text += L" (" + DecimalText<wchar_t>(percent) + L"%)";
  if (total > 0) StatusBar1.SetProgress(static_cast<int>(std::min(done, total) * 1000 / total));
  // Files held over the window keep showing where they would go.
  if (held_.shown) {
    held_.status = text;
    return;
  }
  // What does not fit ends with an ellipsis; the window keeps its size.
  if (text != StatusBar1.PanelText()) StatusBar1.SetPanelText(text);
  std::wstring hint = text;
  const std::wstring inHand = progress.InHand();
  if (!inHand.empty()) hint += L"\n" + inHand;
  const DWORD elapsed = GetTickCount() - jobStart_;
  std::wstring timeLeft;
  if (elapsed >= kShowTimeLeftAfterMs && done > 0 && total > done)
    timeLeft = uitext::TimeLeft(static_cast<int64_t>(elapsed) * (total - done) / done / 1000 + 1);
  if (!timeLeft.empty()) hint += L"\n" + timeLeft;
  StatusBar1.SetTipDetail(timeLeft);
  Label1.SetHint(hint, true);
  progressShown_ = true;
  // Not under a dialog, whose answer may repaint the window: the end shows it then.
  if (progress.collided.load(std::memory_order_relaxed) && !noticeShown_ && !ModalOpen()) {
    FormColorNotice();
    noticeShown_ = true;
  }
}

// What the drop leaves is what it always left: the counts after its last whole item (or
// what was moved, when it was stopped), the notice, the folder last moved into; then the
// box of a refused move, and only after it the next drop.
void TForm1::OnDropDone(unsigned serial) {
  // A done message that comes after the timer has taken its job is not the next job's.
  const DropJob* running = worker_->Running();
  if (!running || running->Serial() != serial) return;
  // While one of the program's dialogs is open the results wait, and so does the next
  // drop: the progress timer brings them once it is closed.
  if (ModalOpen()) return;
  KillTimer(hwnd_, kProgressTimer);
  FinishedJob finished = worker_->Finish();
  const DropRequest& request = finished.Request();
  const DropProgress& progress = finished.Progress();
  const DropResult& result = finished.Result();
  undoOffers_ = finished.TakeOffers();
  UpdateUndoItem();
  if (request.kind == DropRequest::Tidy) {
    StartNextDrop();
    return;
  }
  // The window stays as it is; the bar of progress goes.
  StatusBar1.SetProgress(-1);
  StatusBar1.SetTipDetail(L"");
  MovedCount = progress.moved.load();
  SkippedCount = progress.skipped.load();
  const std::vector<DropRequest::Item>& items = finished.Items();
  for (size_t i = 0; i < result.itemsStarted; ++i) {
    DropName = items[i].path;
    if (items[i].outside) DropRoot = items[i].root;
  }
  if (!result.lastTargetDir.empty()) LastTargetDir = result.lastTargetDir;
  if (progress.collided && !noticeShown_) FormColorNotice();
  // How the job ended, kept until the next one: its counts, and whether it was stopped or
  // ended by a refusal (also on its first item). A drop of nothing changes nothing.
  const std::wstring counts = CountsText(request.kind, MovedCount, SkippedCount, request.copy);
  if (request.kind == DropRequest::Undo && result.found != DropResult::Found::Drop)
    ShowStatus(NoUndoText(result));
  else if (result.stopped || result.failure || request.kind == DropRequest::Undo || !items.empty())
    ShowStatus(EndText(request, result, counts));
  else if (progressShown_)
    ShowStatus(statusBefore_);
  if (!request.note.empty()) ShowStatus(StatusBar1.PanelText() + L"  " + request.note);
  // Under the counts: what the drop left where it was, and a record that could not be kept.
  std::wstring hint = StatusBar1.PanelText();
  if (const int32_t left = progress.leftBehind.load())
    hint += L"\n" + std::wstring(uitext::T(uitext::kLeftBehindPrefix)) + Grouped(left) +
            uitext::T(uitext::kRecordedIn) + RecordPath();
  if ((result.record && result.record->Failed()) || result.recordFailed)
    hint += L"\n" + std::wstring(uitext::T(uitext::kRecordNotWritten)) + RecordPath();
  else if (result.record && result.record->Late())
    hint += L"\n" + std::wstring(uitext::T(uitext::kRecordLate)) + RecordPath();
  if (request.kind == DropRequest::Drop) hint += NotMovedLines(progress, result);
  for (const std::wstring& volume : result.checkedWithoutIds)
    hint += L"\n" + std::wstring(uitext::T(uitext::kCheckedWithoutIds)) + volume;
  if (request.kind == DropRequest::Undo) hint += NotYetLine(result);
  if (result.notRecycled > 0)
    hint += L"\n" + std::wstring(uitext::T(uitext::kNotRecycled)) + Grouped(result.notRecycled);
  if (hint != StatusBar1.PanelText()) Label1.SetHint(hint);
  popQ->Enabled = worker_->Waiting();
  if (history_) history_->JobEnded();
  if (result.failure) {
    const bool restRemains = result.restRemains;
    DoingScope doing(uitext::kWhileMoving);
    GuardedCall([&result, restRemains] {
      try {
        std::rethrow_exception(result.failure);
      } catch (const EInOutError& e) {
        // Under the message and the file: why, in the system's words, and what was not done.
        throw EInOutError(e.ErrorCode, e.Message(), ExplainedDetail(e, restRemains));
      } catch (const Exception&) {
        throw;
      } catch (...) {
        // The library's own checks on the worker: in plain words, with the rest's fate.
        Application.ShowException(uitext::T(uitext::kInternalError), InternalDetail(restRemains));
      }
    });
  }
  StartNextDrop();
}

// ---- files held over the window ---------------------------------------------

void TForm1::QueueTidy() {
  if (tidyQueued_ || !worker_) return;
  tidyQueued_ = true;
  worker_->Add(NewRequest(DropRequest::Tidy));
}

void TForm1::RegisterDropTarget() {
  if (dropRegistered_ || destroyed_ || !Application.UseOle()) return;
  dropRegistered_ = SUCCEEDED(RegisterDragDrop(hwnd_, dropTarget_.get()));
}

// What the cursor promises: a drop is taken unless one of the program's dialogs or boxes is
// open, or a folder is being made.
bool TForm1::CanTakeDrop() const { return !ModalOpen() && !Edit1.Visible(); }

// Where the first item would go (a folder: the folder it would become), how many are held,
// and, for an item from outside the source folder, that it is; or, while no drop is taken,
// why. Nothing is resized: the drop target stays under the mouse. The drag's image names
// the folder's last part; where it shows nothing, a tooltip beside the window says the same
// with the whole path.
FileDropTarget::Words TForm1::ShowHeld(size_t count, const std::wstring& first, bool takes,
                                       bool copy, bool described) {
  namespace t = uitext;
  const wchar_t* to = t::T(copy ? t::kHeldCopyToPrefix : t::kHeldToPrefix);
  bool outside = false;
  const std::wstring root = RootOf(first, Caption(), outside);
  std::wstring target = Label1.Caption() + BelowRoot(first, root);
  const bool folder = DirectoryExists(first);
  const std::wstring shown = folder ? AddTrailingDelim(target) : ExtractFilePath(target);
  if (!held_.shown) {
    held_.status = StatusBar1.PanelText();
    held_.hint = Label1.Hint();
  }
  held_.shown = true;
  held_.heldStatus = std::wstring(outside ? std::wstring(t::T(t::kHeldOutside)) + L" " : L"") +
                     to + shown + L" (" +
                     t::CountOf(static_cast<int64_t>(count), t::kItemsNoun) + L")";
  held_.heldHint = to + (folder ? AddTrailingDelim(target) : target);
  if (outside) held_.heldHint += L"\n" + std::wstring(t::T(t::kHeldOutside)) + L": " + first;
  const std::wstring message = t::T(copy ? t::kDescribeCopy : t::kDescribeMove);
  const std::wstring folderName = ExcludeTrailingDelim(shown);
  FileDropTarget::Words words{message, folderName.substr(ExtractFilePath(folderName).size())};
  std::wstring tip = message.substr(0, message.find(L"%1")) + shown + L" (" +
                     Grouped(static_cast<int64_t>(count)) + t::T(t::kHeldCountSuffix);
  if (outside) tip = std::wstring(t::T(t::kHeldOutside)) + L"\n" + tip;
  if (outside) words.message = std::wstring(t::T(t::kHeldOutside)) + L" " + message;
  // Nothing would be taken now: the window says why instead.
  if (!takes) held_.heldStatus = held_.heldHint = tip = words.message = t::T(t::kCloseDialogFirst);
  if (!takes) words.insert.clear();
  StatusBar1.SetPanelText(held_.heldStatus);
  Label1.SetHint(held_.heldHint);
  if (described)
    heldTip_.Hide();
  else
    heldTip_.Show(hwnd_, tip);
  return words;
}

// What the window showed comes back, unless a drop's end has changed it meanwhile.
void TForm1::HideHeld() {
  heldTip_.Hide();
  if (!held_.shown) return;
  held_.shown = false;
  if (StatusBar1.PanelText() == held_.heldStatus) StatusBar1.SetPanelText(held_.status);
  if (Label1.Hint() == held_.heldHint) Label1.SetHint(held_.hint);
}

void TForm1::StopDrops() {
  if (worker_) worker_->Stop();
}

// A file on a hung share can keep its move from ending: the window keeps painting, and
// after a while says which file it waits for.
void TForm1::WaitForFileInHand() {
  if (!worker_ || !worker_->Running()) return;
  const DWORD start = GetTickCount();
  bool told = false;
  while (!worker_->WaitEnded(0)) {
    if (!told && GetTickCount() - start >= kWaitNoticeAfterMs) {
      told = true;
      const std::wstring text = uitext::T(uitext::kWaitingForPrefix) + worker_->Running()->progress.InHand();
      if (StatusBar1.Visible()) StatusBar1.SetPanelText(text);
      Label1.SetHint(text);
    }
    // Painting only: nothing else of the window may run while it closes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_PAINT | QS_SENDMESSAGE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

void TForm1::popQClick(void*) { StopDrops(); }

}  // namespace pl
