// The window's side of moving: drops become jobs for the worker; a move asked for here
// runs at once on this thread.
#include "common/MyCommon.h"
#include "mainform/DropHandOver.h"
#include "mainform/PLmain.h"
#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "rules/intread.h"
#include "platform/application.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"

namespace pl {

int32_t MovedCount = 0;
int32_t SkippedCount = 0;
std::wstring LastTargetDir;
std::wstring DropRoot;
std::wstring DropName;

namespace {

// Releases the drop handle on every way out.
struct DropHandleGuard {
  HDROP drop;
  ~DropHandleGuard() { shell::FinishDrop(drop); }
};

// A move outside any drop: its counts, the folder last moved into and (for a tree) the
// notice go straight to the window.
class MoveHere {
 public:
  MoveHere(TForm1& form, bool notice)
      : form_(form), notice_(notice), request_(ToDestination(form)) {}
  ~MoveHere() {
    MovedCount += progress_.moved.load();
    SkippedCount += progress_.skipped.load();
    if (!result_.lastTargetDir.empty()) LastTargetDir = result_.lastTargetDir;
    if (notice_ && progress_.collided) form_.FormColorNotice();
  }
  MoveHere(const MoveHere&) = delete;
  MoveHere& operator=(const MoveHere&) = delete;
  Mover& mover() { return mover_; }

 private:
  static DropRequest ToDestination(TForm1& form) {
    DropRequest request;
    request.destination = form.Label1.Caption();
    return request;
  }
  TForm1& form_;
  bool notice_;
  const DropRequest request_;
  DropProgress progress_;
  DropResult result_;
  Mover mover_{request_, progress_, result_, nullptr};
};

}  // namespace

bool TForm1::MoveOneFile(const std::wstring& root, const std::wstring& relative) {
  MoveHere here(*this, false);
  return here.mover().MoveOneFile(root, relative);
}

void TForm1::MoveTree(const std::wstring& root, const std::wstring& folder) {
  MoveHere here(*this, true);
  here.mover().MoveTree(root, folder);
}

void TForm1::FormColorNotice() { SetColor(Label1.Color() ^ kColorComplementMask); }

void TForm1::ShowStatus(const std::wstring& text) {
  StatusBar1.SetPanelText(text);
  Label1.SetHint(StatusBar1.PanelText());
}

// The drop becomes a job: its list copied whole, its folders as shown at this moment. The
// handle goes back to the shell at once, so the next drag is taken while this one runs.
void TForm1::WMDropFiles(HDROP drop) {
  DropHandleGuard guard{drop};
  DoingScope doing(uitext::kWhileTakingDrop);
  // While a dialog or box of ours is open, or a folder is being made, the window takes no
  // drops: it may be choosing another destination this very moment.
  if (!CanTakeDrop()) return RefuseDrop();
  TakeDrop(shell::DropList::Copy(drop));
}

void TForm1::RefuseDrop() { ShowStatus(uitext::T(uitext::kCloseDialogFirst)); }

void TForm1::TakeDrop(shell::DropList list, bool copy, std::wstring note) {
  DropRequest request = NewRequest(DropRequest::Drop);
  request.source = Caption();
  request.destination = Label1.Caption();
  request.note = std::move(note);
  request.copy = copy;
  // A hundred thousand names are read on the worker, not here: the list goes over whole.
  request.list = std::move(list);
  QueueTidy();
  worker_->Add(std::move(request));
  StartNextDrop();
}

namespace {

// A name as the status shows it: a control character of outside text is shown as "?".
std::wstring Shown(std::wstring name) {
  for (wchar_t& c : name)
    if (c < 0x20) c = L'?';
  return name;
}

}  // namespace

void TForm1::TakeNamedDrop(const std::vector<std::wstring>& names) {
  namespace t = uitext;
  std::vector<std::wstring> found;
  std::wstring note;
  long long missing = 0;
  for (const std::wstring& name : names) {
    if (IsNormalFullPath(name) && FileAttributes(name) != INVALID_FILE_ATTRIBUTES)
      found.push_back(name);
    else if (!missing++)
      note.append(t::T(t::kIgnoredNotFound)).append(Shown(name));
  }
  if (missing > 1)
    note.append(L" ").append(t::T(t::kMoreNotMovedPrefix)).append(t::Grouped(missing - 1))
        .append(t::T(t::kMoreNotMovedSuffix));
  if (!found.empty())
    TakeDrop(shell::DropList::Of(std::move(found)), false, std::move(note));
  else if (!note.empty())
    ShowStatus(note);
}

// Taken only by a window on that very pair that takes drops now; otherwise the process that
// asks opens a window of its own.
LRESULT TForm1::OnHandOver(const COPYDATASTRUCT& data) {
  HandOver drop;
  // The own folders made full: a relative pair given never matches them.
  if (data.dwData != kHandOverMark || !ReadHandOver(data.lpData, data.cbData, drop) ||
      !SameFileName(FullPath(Caption()), drop.source) ||
      !SameFileName(FullPath(Label1.Caption()), drop.destination) || !CanTakeDrop())
    return FALSE;
  DoingScope doing(uitext::kWhileTakingDrop);
  TakeNamedDrop(drop.names);
  return TRUE;
}

}  // namespace pl
