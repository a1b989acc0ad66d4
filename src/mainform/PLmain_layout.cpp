// Fitting the window around the label, the bar toggles and dragging by the label.
#include "mainform/PLmain.h"

namespace pl {

void TForm1::FitWindow() {
  Label1.SetTop(2);
  Label1.SetLeft(2);
  SetClientWidth(Label1.Width());
  SetWidth(Width() + 4);
  SetClientHeight(Label1.Height() + 4 + (StatusBar1.Visible() ? StatusBar1.Height() : 0));
}

void TForm1::popBClick(void*) {
  if (BorderStyle() == bsSingle) {
    SetBorderStyle(bsNone);
    popB->Checked = false;
  } else {
    SetBorderStyle(bsSingle);
    popB->Checked = true;
  }
  FitWindow();
}

void TForm1::popSClick(void*) {
  if (StatusBar1.Visible()) {
    StatusBar1.SetVisible(false);
    popS->Checked = false;
  } else {
    StatusBar1.SetVisible(true);
    popS->Checked = true;
  }
  FitWindow();
}

void TForm1::Label1DblClick(void*) {
  const bool show = BorderStyle() != bsSingle;
  SetBorderStyle(show ? bsSingle : bsNone);
  StatusBar1.SetVisible(show);
  popB->Checked = show;
  popS->Checked = StatusBar1.Visible();
  FitWindow();
}

void TForm1::Label1MouseDown(void*, TMouseButton Button, int, int, int) {
  if (Button != mbLeft) return;
  ReleaseCapture();
  SendMessageA(hwnd_, WM_SYSCOMMAND, 0xF012, 0);
}

}  // namespace pl
