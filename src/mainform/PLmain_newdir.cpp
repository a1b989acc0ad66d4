// Typing a new destination folder in place.
#include <algorithm>

#include "common/MyCommon.h"
#include "mainform/PLmain.h"
#include "platform/errors.h"
#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "platform/uitext.h"

namespace pl {

namespace {

// A name without a drive or a leading backslash is taken below the destination shown, not
// below the program's current folder, which the user cannot see. A full one is spelt as
// the folder it names ("..", "." and "/" resolved): the record takes only such folders.
std::wstring BelowDestination(const std::wstring& typed, const std::wstring& destination) {
  const bool rooted = !typed.empty() && (typed[0] == L'\\' || typed[0] == L'/');
  const bool drive = typed.size() >= 2 && typed[1] == L':';
  if (!rooted && !drive) return FullPath(AddTrailingDelim(destination) + typed);
  const bool full = drive && typed.size() >= 3 && (typed[2] == L'\\' || typed[2] == L'/');
  return full ? FullPath(typed) : typed;
}

}  // namespace

// The commands that open, choose or swap folders, change the look or write a shortcut are
// locked while a new destination is typed.
void TForm1::SetCreationLock(bool locked) {
  for (TMenuItem* item : {popG, popF, popT, popD, popE, popL, popO, popW, popA, popH}) {
    item->Enabled = !locked;
    item->Visible = !locked;
  }
  // Choosing a recent folder would change the destination under the typed name.
  for (TMenuItem* item : popDn) item->Enabled = !locked;
  creating_ = locked;  // Ctrl+Z cancels the mode instead
  UpdateUndoItem();
}

void TForm1::popMClick(void*) {
  if (!Edit1.Visible()) {
    SetCreationLock(true);
    Edit1.SetColor(Label1.Color());
    Edit1.SetTop(0);
    Edit1.SetLeft(0);
    Edit1.SetVisible(true);
    TFont font = Label1.Font();
    // Smaller than the label, but never smaller than the window's own text.
    font.SetSize(std::max(Label1.Font().Size() - 6, Font.Size()));
    Edit1.SetFont(font, dpi_);
    Edit1.SetWidth(ClientWidth());
    SetClientHeight(Label1.Height() + (StatusBar1.Visible() ? StatusBar1.Height() : 0));
    Edit1.SetText(Label1.Caption());
    Edit1.SetFocusAndSelectAll();
    Label1.SetVisible(false);
    popM->Caption = uitext::T(uitext::kMakeAndSetDestination);
    popZ->Visible = true;
    KeepStatusBarOnTop();
    return;
  }
  LeaveCreationMode();
  const std::wstring typed = Edit1.Text();
  if (typed.empty()) {
    FitWindow();
    MakeFolder(typed);  // says it cannot make that
    return;
  }
  const std::wstring folder = BelowDestination(typed, Label1.Caption());
  const DWORD error = EnsureFolder(folder);
  if (!error) {
    Label1.SetCaption(AddTrailingDelim(folder));
    RememberDestination(Label1.Caption());
  }
  // Whatever came of it, no label is left cut.
  FitWindow();
  if (error)
    throw EInOutError(static_cast<int>(error), uitext::T(uitext::kCannotMakeFolder),
                      uitext::T(uitext::kFolderPrefix) + folder + L"\n" + SystemExplanation(error));
}

void TForm1::popZClick(void*) {
  const bool inMode = Edit1.Visible();
  LeaveCreationMode();
  if (inMode) FitWindow();
}

void TForm1::LeaveCreationMode() {
  SetCreationLock(false);
  Edit1.SetVisible(false);
  Label1.SetVisible(true);
  popM->Caption = uitext::T(uitext::kMakeDestination);
  popZ->Visible = false;
  KeepStatusBarOnTop();
}

}  // namespace pl
