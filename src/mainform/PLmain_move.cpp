// The window's side of moving: drops become jobs for the worker; a move asked for here
// runs at once on this thread.
#include <algorithm>

#include "common/MyCommon.h"
#include "mainform/PLmain.h"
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
  FitStatusText();
}

// The drop becomes a job: its paths read whole, its folders as shown at this moment. The
// handle goes back to the shell at once, so the next drag is taken while this one runs.
void TForm1::WMDropFiles(HDROP drop) {
  DropHandleGuard guard{drop};
  DoingScope doing(uitext::kWhileTakingDrop);
  // While a dialog or box of ours is open, or a folder is being made, the window takes no
  // drops: it may be choosing another destination this very moment.
  if (!CanTakeDrop()) return RefuseDrop();
  TakeDrop(shell::DroppedPaths(drop));
}

void TForm1::RefuseDrop() { ShowStatus(uitext::T(uitext::kCloseDialogFirst)); }

void TForm1::TakeDrop(std::vector<std::wstring> paths) {
  DropRequest request = NewRequest(DropRequest::Drop);
  request.source = Caption();
  request.destination = Label1.Caption();
  // A hundred thousand names are taken on the window's thread: each is moved, not copied.
  const RootFinder roots(request.source);
  request.items.reserve(paths.size());
  for (std::wstring& path : paths) {
    DropRequest::Item item;
    item.root = roots.Of(path, item.outside);
    item.path = std::move(path);
    request.items.push_back(std::move(item));
  }
  QueueTidy();
  worker_->Add(std::move(request));
  StartNextDrop();
}

RootFinder::RootFinder(const std::wstring& source) : source_(source), lowerSource_(LowerCase(source)) {}

std::wstring RootFinder::Of(const std::wstring& path, bool& outside) const {
  // Spelt as the source folder is spelt, as most of a large drop is: below it, and no
  // string made or case mapped to know it.
  const size_t folder = source_.size() - 1;
  if (source_.size() >= 2 && source_[folder] == L'\\' && source_[folder - 1] != L'\\' &&
      path.compare(0, folder, source_, 0, folder) == 0 &&
      (path.size() == folder || path[folder] == L'\\')) {
    outside = false;
    return source_;
  }
  // Otherwise as AddTrailingDelim and LowerCase would spell its start, in one buffer kept
  // for the drop.
  prefix_.assign(path, 0, source_.size());
  while (!prefix_.empty() && prefix_.back() == L'\\') prefix_.pop_back();
  prefix_ += L'\\';
  prefix_ = LowerCase(std::move(prefix_));
  outside = lowerSource_ != prefix_;
  return outside ? AddTrailingDelim(ExtractFileDrive(path)) : source_;
}

std::wstring RootOf(const std::wstring& path, const std::wstring& source, bool& outside) {
  return RootFinder(source).Of(path, outside);
}

std::wstring BelowRoot(const std::wstring& path, const std::wstring& root) {
  return path.substr(std::min(root.size(), path.size()));
}

}  // namespace pl
