#include "platform/controls.h"

#include <commctrl.h>

#include "platform/application.h"

namespace pl {

// ---- TLabel ---------------------------------------------------------------

namespace {
const char kLabelClass[] = "TLabel";

void RegisterLabelClass(WNDPROC proc) {
  static bool done = false;
  if (done) return;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kLabelClass;
  RegisterClassExA(&wc);
  done = true;
}
}  // namespace

void TLabel::Create(HWND parent, int left, int top) {
  RegisterLabelClass(&TLabel::WndProc);
  left_ = left;
  top_ = top;
  hwnd_ = CreateWindowExA(0, kLabelClass, "", WS_CHILD | WS_VISIBLE, left_, top_, width_,
                          height_, parent, nullptr, GetModuleHandleA(nullptr), this);
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                             WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  ti.lpszText = const_cast<char*>("");
  SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  AdjustBounds();
}

void TLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  SetWindowTextA(hwnd_, caption_.c_str());
  AdjustBounds();
}

void TLabel::SetFont(const TFont& font) {
  font_ = font;
  hfont_.reset(font_.CreateHandle());
  AdjustBounds();
}

void TLabel::SetColor(TColor color) {
  color_ = color;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TLabel::SetHint(const std::string& hint) {
  hint_ = hint;
  TOOLINFOA ti{};
  ti.cbSize = TTTOOLINFOA_V2_SIZE;
  ti.hwnd = GetParent(hwnd_);
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  ti.lpszText = const_cast<char*>(hint_.c_str());
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
}

void TLabel::SetVisible(bool visible) {
  visible_ = visible;
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void TLabel::SetLeft(int left) {
  left_ = left;
  Place();
}

void TLabel::SetTop(int top) {
  top_ = top;
  Place();
}

void TLabel::Place() {
  SetWindowPos(hwnd_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Width and height are the drawn extent of the caption; the left edge stays.
void TLabel::AdjustBounds() {
  if (!hwnd_) return;
  WindowDC dc(hwnd_);
  if (hfont_) dc.Select(hfont_.get());
  std::string text = caption_.empty() ? std::string(" ") : caption_;
  RECT r{0, 0, 0, 0};
  DrawTextA(dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  width_ = r.right - r.left;
  height_ = r.bottom - r.top;
  Place();
}

void TLabel::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  HGDIOBJ old = hfont_ ? SelectObject(dc, hfont_.get()) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(font_.Color));
  DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &r,
            DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  if (old) SelectObject(dc, old);
}

LRESULT CALLBACK TLabel::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<TLabel*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self || !self->hwnd_) return DefWindowProcA(hwnd, msg, wp, lp);
  return Guarded([&] { return self->HandleMessage(msg, wp, lp); }, 0);
}

LRESULT TLabel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Paint(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    case WM_LBUTTONDOWN: if (OnMouseDown) OnMouseDown(mbLeft); return 0;
    case WM_RBUTTONDOWN: if (OnMouseDown) OnMouseDown(mbRight); return 0;
    case WM_MBUTTONDOWN: if (OnMouseDown) OnMouseDown(mbMiddle); return 0;
    case WM_LBUTTONDBLCLK:
      // The second press of a double-click is a press as well.
      if (OnDblClick) OnDblClick();
      if (OnMouseDown) OnMouseDown(mbLeft);
      return 0;
  }
  return DefWindowProcA(hwnd_, msg, wp, lp);
}

// ---- TStatusBar -----------------------------------------------------------

void TStatusBar::Create(HWND parent) {
  hwnd_ = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                          nullptr, GetModuleHandleA(nullptr), nullptr);
  int right = -1;  // the one panel reaches the right edge
  SendMessageA(hwnd_, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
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

void TStatusBar::SetPanelText(const std::string& text) {
  SendMessageA(hwnd_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string TStatusBar::PanelText() const {
  LRESULT r = SendMessageA(hwnd_, SB_GETTEXTLENGTHA, 0, 0);
  std::string s(LOWORD(r) + 1, '\0');
  SendMessageA(hwnd_, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(LOWORD(r));
  return s;
}

void TStatusBar::ParentResized() { SendMessageA(hwnd_, WM_SIZE, 0, 0); }

// ---- TEdit ----------------------------------------------------------------

void TEdit::Create(HWND parent, int left, int top, int width) {
  left_ = left;
  top_ = top;
  width_ = width;
  hwnd_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL,
                          left_, top_, width_, height_, parent, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
}

bool TEdit::Visible() const { return IsWindowVisible(hwnd_) != FALSE; }

void TEdit::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

std::string WindowText(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowTextA(hwnd, &s[0], n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

std::string TEdit::Text() const { return WindowText(hwnd_); }

void TEdit::SetText(const std::string& text) { SetWindowTextA(hwnd_, text.c_str()); }

void TEdit::SetColor(TColor color) {
  color_ = color;
  brush_.reset();
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// The height follows the font: its line height plus the frame.
void TEdit::SetFont(const TFont& font) {
  font_ = font;
  hfont_.reset(font_.CreateHandle());
  SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(hfont_.get()), TRUE);
  WindowDC dc(hwnd_);
  dc.Select(hfont_.get());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc.get(), &tm);
  height_ = tm.tmHeight + tm.tmHeight / 4 + GetSystemMetrics(SM_CYBORDER) * 4;
  Place();
}

void TEdit::SetLeft(int left) { left_ = left; Place(); }
void TEdit::SetTop(int top) { top_ = top; Place(); }
void TEdit::SetWidth(int width) { width_ = width; Place(); }

void TEdit::Place() {
  SetWindowPos(hwnd_, HWND_TOP, left_, top_, width_, height_, SWP_NOACTIVATE);
}

void TEdit::SetFocusAndSelectAll() {
  SetFocus(hwnd_);
  SendMessageA(hwnd_, EM_SETSEL, 0, -1);
}

HBRUSH TEdit::PaintColors(HDC dc) {
  COLORREF back = ColorToRGB(color_);
  if (!brush_) brush_.reset(CreateSolidBrush(back));
  SetBkColor(dc, back);
  SetTextColor(dc, ColorToRGB(font_.Color));
  return brush_.get();
}

// ---- TPopupMenu -----------------------------------------------------------

TMenuItem* TPopupMenu::Add(const std::string& name, const std::string& caption, WORD shortcut,
                           std::function<void()> onClick) {
  auto item = std::make_unique<TMenuItem>();
  item->Name = name;
  item->Caption = caption;
  item->ShortCut = shortcut;
  item->OnClick = std::move(onClick);
  item->Command = static_cast<UINT>(100 + items_.size());
  items_.push_back(std::move(item));
  return items_.back().get();
}

TMenuItem* TPopupMenu::AddSeparator(const std::string& name) { return Add(name, "-", 0, nullptr); }

TMenuItem* TPopupMenu::FindCommand(UINT command) const {
  for (const auto& i : items_)
    if (i->Command == command && !i->IsSeparator()) return i.get();
  return nullptr;
}

TMenuItem* TPopupMenu::FindShortCut(WORD shortcut) const {
  if (shortcut == 0) return nullptr;
  for (const auto& i : items_)
    if (i->ShortCut == shortcut) return i.get();
  return nullptr;
}

std::vector<TMenuItem*> TPopupMenu::ShownItems() const {
  std::vector<TMenuItem*> shown;
  for (const auto& i : items_) {
    if (!i->Visible) continue;
    if (i->IsSeparator() && (shown.empty() || shown.back()->IsSeparator())) continue;
    shown.push_back(i.get());
  }
  while (!shown.empty() && shown.back()->IsSeparator()) shown.pop_back();
  return shown;
}

bool TPopupMenu::Click(TMenuItem& item) {
  if (!item.Enabled) return false;
  if (item.OnClick) item.OnClick();
  return true;
}

std::string ShortCutText(WORD shortcut) {
  std::string s;
  if (shortcut & scShift) s += "Shift+";
  if (shortcut & scCtrl) s += "Ctrl+";
  if (shortcut & scAlt) s += "Alt+";
  s += static_cast<char>(shortcut & 0xFF);
  return s;
}

void TPopupMenu::Popup(HWND owner, int x, int y) const {
  MenuHandle menu(CreatePopupMenu());
  for (TMenuItem* i : ShownItems()) {
    if (i->IsSeparator()) {
      AppendMenuA(menu.get(), MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::string text = i->Caption;
    if (i->ShortCut) text += "\t" + ShortCutText(i->ShortCut);
    UINT flags = MF_STRING | (i->Checked ? MF_CHECKED : 0) | (i->Enabled ? 0 : MF_GRAYED);
    AppendMenuA(menu.get(), flags, i->Command, text.c_str());
  }
  SetForegroundWindow(owner);
  TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
  PostMessageA(owner, WM_NULL, 0, 0);
}

}  // namespace pl
