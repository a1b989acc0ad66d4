// Typing a new destination folder in place.
#include <algorithm>

#include "common/MyCommon.h"
#include "mainform/PLmain.h"
#include "platform/uitext.h"

namespace pl {

// The commands that open, choose or swap folders, change the look or write a shortcut are
// locked while a new destination is typed.
void TForm1::SetCreationLock(bool locked) {
  for (TMenuItem* item : {popG, popF, popT, popE, popL, popO, popW, popA, popH}) {
    item->Enabled = !locked;
    item->Visible = !locked;
  }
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
  popZClick(popM);
  const std::wstring typed = Edit1.Text();
  if (MakeFolder(typed)) Label1.SetCaption(AddTrailingDelim(typed));
}

void TForm1::popZClick(void*) {
  SetCreationLock(false);
  Edit1.SetVisible(false);
  Label1.SetVisible(true);
  popM->Caption = uitext::T(uitext::kMakeDestination);
  popZ->Visible = false;
  KeepStatusBarOnTop();
}

}  // namespace pl
