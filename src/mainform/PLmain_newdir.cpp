// Typing a new destination folder in place.
#include "common/MyCommon.h"
#include "mainform/PLmain.h"
#include "platform/text.h"

namespace pl {

namespace {
void SetLocked(TMenuItem* const (&items)[9], bool locked) {
  for (TMenuItem* item : items) {
    item->Enabled = !locked;
    item->Visible = !locked;
  }
}
}  // namespace

void TForm1::popMClick(void*) {
  TMenuItem* const locked[9] = {popG, popF, popT, popE, popL, popO, popW, popA, popH};
  if (!Edit1.Visible()) {
    SetLocked(locked, true);
    Edit1.SetColor(Label1.Color());
    Edit1.SetTop(0);
    Edit1.SetLeft(0);
    Edit1.SetVisible(true);
    TFont font = Label1.Font();
    font.SetSize(Label1.Font().Size() - 6);
    Edit1.SetFont(font);
    Edit1.SetWidth(ClientWidth());
    SetClientHeight(Label1.Height() + (StatusBar1.Visible() ? StatusBar1.Height() : 0));
    Edit1.SetText(Label1.Caption());
    Edit1.SetFocusAndSelectAll();
    Label1.SetVisible(false);
    popM->Caption = Ansi("移動先フォルダを作成・設定(&M)");
    popZ->Visible = true;
    return;
  }
  popZClick(popM);
  const std::string typed = Edit1.Text();
  if (MakeFolder(typed)) Label1.SetCaption(AddTrailingDelim(typed));
}

void TForm1::popZClick(void*) {
  TMenuItem* const locked[9] = {popG, popF, popT, popE, popL, popO, popW, popA, popH};
  SetLocked(locked, false);
  Edit1.SetVisible(false);
  Label1.SetVisible(true);
  popM->Caption = Ansi("移動先フォルダを作成(&M)");
  popZ->Visible = false;
}

}  // namespace pl
