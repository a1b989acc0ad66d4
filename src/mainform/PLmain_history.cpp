// The history window's command, and what it asks of the main window: its undo, a drop of
// an earlier drop's rest and a folder opened go the ways the window's own commands go.
#include "mainform/HistoryWindow.h"
#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/text.h"
#include "platform/ui_seam.h"

namespace pl {

void TForm1::popYClick(void*) {
  if (history_ && history_->IsOpen()) {
    history_->BringForward();
    return;
  }
  history_.reset();
  history_ = std::make_unique<HistoryWindow>(*this);
  Application.SetDialogWindow(history_->Handle());
}

bool TForm1::UndoRunning(std::wstring& id, int64_t& done, int64_t& total) const {
  const DropJob* job = worker_ ? worker_->Running() : nullptr;
  if (!job || job->request.kind != DropRequest::Undo) return false;
  id = job->progress.Undoing();
  if (id.empty()) return false;
  done = job->progress.moved.load() + job->progress.skipped.load();
  total = job->progress.total.load();
  return true;
}

// As Ctrl+Z, but of the drop chosen: it waits its turn, and the worker makes every check.
void TForm1::UndoDropById(const std::wstring& id) {
  if (Edit1.Visible()) return;
  QueueTidy();
  DropRequest request = NewRequest(DropRequest::Undo);
  request.undoId = id;
  worker_->Add(std::move(request));
  StartNextDrop();
}

// A new drop of the earlier drop's folders; which of its items are still there is found on
// the worker when its turn comes.
void TForm1::MoveRestOf(const std::wstring& id, const std::wstring& source,
                        const std::wstring& destination, bool copy) {
  if (Edit1.Visible()) return;
  QueueTidy();
  DropRequest request = NewRequest(DropRequest::Drop);
  request.restOf = id;
  request.copy = copy;  // the rest of a copy is copied
  request.source = source;
  request.destination = destination;
  worker_->Add(std::move(request));
  StartNextDrop();
}

// In the file manager the settings name, as Ctrl+G opens the destination.
void TForm1::OpenFolder(const std::wstring& folder) {
  SettingsScope scope;
  const std::wstring exe = ToWide(scope.ini().ReadString("Standard", "exe", "explorer"));
  Ui().StartProgram(hwnd_, L"Open", exe, folder, L"", SW_SHOW);
}

}  // namespace pl
