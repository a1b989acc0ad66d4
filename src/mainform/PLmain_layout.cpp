// Fitting the window around the label, the bar toggles, dragging by the label, and keeping
// the window on a screen.
#include <algorithm>

#include "mainform/PLmain.h"
#include "platform/handles.h"

namespace pl {

void TForm1::FitWindow() {
  {
    // The bar and the title's tooltip follow the resize once, after. The bar takes its
    // height first: the fit counts it.
    StatusBar1.ParentResized();
    fitting_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{fitting_};
    fitWidth_ = {};
    Label1.SetPosition(2, 2);
    // The frame is read off the window. A window smaller than its frame (a title bar just
    // added to a small one) first gets the label's width, which the system widens to a
    // titled window's narrowest, and so a client area.
    if (ClientWidth() <= 0 || ClientHeight() <= 0) SetClientWidth(Label1.Width());
    const int frameWidth = Width() - ClientWidth();
    // The window never grows past its screen's work area: a longer path is shortened.
    const int workWidth = WorkAreaWidth();
    Label1.SetMaxWidth(workWidth > 0 ? std::max(1, workWidth - frameWidth - 4) : 0);
    fitWidth_.margin = 4;
    fitWidth_.atLeast = frameWidth + StatusTextWidth();
    const int height = Height() - ClientHeight() + Label1.Height() + 4 +
                       (StatusBar1.Visible() ? StatusBar1.Height() : 0);
    Move(Left(), Top(), frameWidth + Label1.Width(), height);
  }
  StatusBar1.ParentResized();
  KeepStatusBarOnTop();
  UpdateTitleHint();
  laidOutSize_ = MAKELONG(ClientWidth(), ClientHeight());
}

// The width FitWindow asked for, as the system allows it (a titled window has a narrowest
// width), plus the margin, and no narrower than the bar's text needs: what sizing to the label
// first and widening after would give, in one resize.
void TForm1::FitToLimits(WINDOWPOS& pos) {
  int width = std::max(pos.cx + fitWidth_.margin, fitWidth_.atLeast);
  if (fitWidth_.limitsKnown)
    width = std::min<int>(std::max<int>(width, fitWidth_.limits.ptMinTrackSize.x),
                          fitWidth_.limits.ptMaxTrackSize.x);
  if (const int workWidth = WorkAreaWidth()) width = std::min(width, workWidth);
  pos.cx = width;
  // The fitted window stays inside its screen's work area: past the right or bottom edge it
  // moves left or up, so the label's last folder and the close button are seen.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (pos.flags & SWP_NOMOVE) {
    RECT now;
    GetWindowRect(hwnd_, &now);
    pos.x = now.left;
    pos.y = now.top;
  }
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info)) return;
  const RECT& work = info.rcWork;
  const int x = std::max<int>(work.left, std::min<int>(pos.x, work.right - pos.cx));
  const int y = std::max<int>(work.top, std::min<int>(pos.y, work.bottom - pos.cy));
  if (x != pos.x || y != pos.y) {
    pos.x = x;
    pos.y = y;
    pos.flags &= ~SWP_NOMOVE;
  }
}

// The width of the work area of the screen the window is on; 0 when unknown.
int TForm1::WorkAreaWidth() const {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info)) return 0;
  return info.rcWork.right - info.rcWork.left;
}

// The client width the status bar's counts need; none while it is hidden. The start's
// notice, which names a path, is left to the ellipsis and the tooltip.
int TForm1::StatusTextWidth() const {
  if (!StatusBar1.Visible()) return 0;
  const std::wstring text = StatusBar1.PanelText();
  return text == startNotice_ ? 0 : StatusBar1.TextWidth(text);
}

// The title bar's text: cut when the window is narrower than it, and unseen without the
// title bar. The close button and the icon share the bar with it.
bool TForm1::TitleIsCut() const {
  if (BorderStyle() != bsSingle) return true;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return true;
  FontHandle font(CreateFontIndirectW(&metrics.lfCaptionFont));
  WindowDC dc(nullptr);
  SelectedObject selected(dc.get(), font.get());
  const std::wstring title = Caption();
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), title.c_str(), static_cast<int>(title.size()), &size);
  const int room = ClientWidth() - GetSystemMetrics(SM_CXSIZE) - GetSystemMetrics(SM_CXSMICON) -
                   4 * GetSystemMetrics(SM_CXEDGE);
  return size.cx > room;
}

// Where the title is cut, the label's tooltip shows it whole.
void TForm1::UpdateTitleHint() {
  if (!Label1.Handle()) return;
  Label1.SetHintDetail(TitleIsCut() ? Caption() : std::wstring());
}

void TForm1::KeepStatusBarOnTop() {
  SetWindowPos(StatusBar1.Handle(), HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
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
  SendMessageW(hwnd_, WM_SYSCOMMAND, kScDragMove, 0);
}

// A window is reachable when a corner of it big enough to grab lies on a work area.
void TForm1::KeepOnScreen() {
  RECT r;
  GetWindowRect(hwnd_, &r);
  HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return;
  const RECT& work = info.rcWork;
  const int grab = 16;
  RECT seen;
  if (IntersectRect(&seen, &r, &work) &&
      seen.right - seen.left >= std::min<LONG>(grab, r.right - r.left) &&
      seen.bottom - seen.top >= std::min<LONG>(grab, r.bottom - r.top))
    return;
  const int width = r.right - r.left, height = r.bottom - r.top;
  const int left = std::max<int>(work.left, std::min<int>(r.left, work.right - width));
  const int top = std::max<int>(work.top, std::min<int>(r.top, work.bottom - height));
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace pl
