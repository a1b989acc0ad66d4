// The status bar: the common control keeps the text and its place at the bottom; the program
// draws it, so that a cut text says so and a job's progress can be seen at any width.
#include "platform/controls.h"

#include <commctrl.h>

#include <algorithm>

namespace pl {

namespace {
constexpr wchar_t kEllipsis[] = L"\u2026";
constexpr UINT_PTR kSubclassId = 1;
}  // namespace

void TStatusBar::Create(HWND parent) {
  hwnd_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  int right = -1;  // the one panel reaches the right edge
  SendMessageW(hwnd_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
  SetWindowSubclass(hwnd_, Proc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK TStatusBar::Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                  DWORD_PTR data) noexcept {
  auto* self = reinterpret_cast<TStatusBar*>(data);
  try {
    switch (msg) {
      case WM_ERASEBKGND: return 1;  // the painting fills it all
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        // Drawn off screen first: four updates a second would flicker.
        RECT r;
        GetClientRect(wnd, &r);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, r.right), std::max<LONG>(1, r.bottom));
        HGDIOBJ old = SelectObject(memory, bitmap);
        self->Paint(memory);
        BitBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EndPaint(wnd, &ps);
        return 0;
      }
      case WM_PRINTCLIENT: self->Paint(reinterpret_cast<HDC>(wp)); return 0;
      case WM_SIZE: {
        const LRESULT result = DefSubclassProc(wnd, msg, wp, lp);
        InvalidateRect(wnd, nullptr, FALSE);
        self->UpdateTip();
        return result;
      }
      case WM_NCDESTROY: RemoveWindowSubclass(wnd, Proc, kSubclassId); break;
    }
  } catch (...) {
  }
  return DefSubclassProc(wnd, msg, wp, lp);
}

void TStatusBar::SetVisible(bool visible) {
  visible_ = visible;
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  ParentResized();
}

int TStatusBar::Height() const {
  RECT r;
  GetWindowRect(hwnd_, &r);
  return r.bottom - r.top;
}

void TStatusBar::SetPanelText(const std::wstring& text) {
  SendMessageW(hwnd_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateTip();
}

std::wstring TStatusBar::PanelText() const {
  LRESULT r = SendMessageW(hwnd_, SB_GETTEXTLENGTHW, 0, 0);
  std::wstring s(LOWORD(r) + 1, L'\0');
  SendMessageW(hwnd_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(LOWORD(r));
  return s;
}

HFONT TStatusBar::BarFont() const {
  auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int TStatusBar::TextWidth(const std::wstring& text) const {
  WindowDC dc(hwnd_);
  dc.Select(BarFont());
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  int borders[3] = {0, 0, 0};
  SendMessageW(hwnd_, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  // The panel's frame and inner margins on both sides, and the sizing grip's room.
  return size.cx + 2 * (borders[0] + borders[2]) + 4 * GetSystemMetrics(SM_CXEDGE) +
         GetSystemMetrics(SM_CXVSCROLL);
}

RECT TStatusBar::BarRect() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  int borders[3] = {0, 0, 0};
  SendMessageW(hwnd_, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
  InflateRect(&r, -std::max(1, borders[0]), -std::max(1, borders[1]));
  return r;
}

// A text that fits by TextWidth's measure is never cut here.
RECT TStatusBar::TextRect() const {
  RECT r = BarRect();
  InflateRect(&r, -2 * GetSystemMetrics(SM_CXEDGE), 0);
  return r;
}

std::wstring TStatusBar::ShownText() const {
  const std::wstring text = PanelText();
  const RECT r = TextRect();
  const int room = std::max<int>(0, r.right - r.left);
  WindowDC dc(hwnd_);
  dc.Select(BarFont());
  SIZE size{};
  GetTextExtentPoint32W(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
  if (size.cx <= room) return text;
  GetTextExtentPoint32W(dc.get(), kEllipsis, 1, &size);
  int fits = 0;
  GetTextExtentExPointW(dc.get(), text.c_str(), static_cast<int>(text.size()),
                        std::max<int>(0, room - size.cx), &fits, nullptr, &size);
  size_t keep = std::min<size_t>(static_cast<size_t>(std::max(0, fits)), text.size());
  if (keep > 0 && IS_HIGH_SURROGATE(text[keep - 1])) --keep;  // never half a character
  return text.substr(0, keep) + kEllipsis;
}

std::wstring TStatusBar::TipText() const {
  const std::wstring text = PanelText();
  std::wstring tip = ShownText() != text ? text : std::wstring();
  if (!tipDetail_.empty()) tip += (tip.empty() ? L"" : L"\n") + tipDetail_;
  return tip;
}

void TStatusBar::SetTipDetail(const std::wstring& detail) {
  if (detail == tipDetail_) return;
  tipDetail_ = detail;
  UpdateTip();
}

void TStatusBar::UpdateTip() {
  if (!hwnd_) return;
  const std::wstring text = TipText();
  if (text == tipShown_ || (!tooltip_ && text.empty())) return;
  if (!tooltip_) tooltip_ = MakeToolTip(hwnd_);
  tipShown_ = text;
  UpdateToolText(tooltip_, hwnd_, tipShown_.c_str());
}

void TStatusBar::SetProgress(int permille) {
  permille = permille < 0 ? -1 : std::min(permille, 1000);
  if (permille == progress_) return;
  progress_ = permille;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The part the bar covers shows the text in the selection's colours, so it reads on both.
void TStatusBar::Paint(HDC dc) const {
  RECT client;
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  RECT line = client;
  line.bottom = line.top + 1;
  FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
  RECT bar = BarRect();
  if (progress_ >= 0) {
    bar.right = bar.left + static_cast<LONG>((bar.right - bar.left) * static_cast<long long>(progress_) / 1000);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    bar.right = bar.left;
  }
  const std::wstring text = ShownText();
  RECT r = TextRect();
  SelectedObject font(dc, BarFont());
  SetBkMode(dc, TRANSPARENT);
  const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  for (bool onBar : {true, false}) {
    const int saved = SaveDC(dc);
    if (onBar)
      IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    else
      ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    SetTextColor(dc, GetSysColor(onBar ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    RestoreDC(dc, saved);
  }
}

void TStatusBar::ParentResized() { SendMessageW(hwnd_, WM_SIZE, 0, 0); }

}  // namespace pl
