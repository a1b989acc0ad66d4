/*
 * Puts a label, an edit box and a popup menu on top of plain Win32 windows and menus. Changes to a
 * label's caption, font or width limit end in AdjustBounds, which measures the text, shortens it
 * if needed, resizes the window and refreshes the tooltip when the shown text changed. The edit
 * box keeps position and font in fields, so that its window can be made late. The menu keeps its
 * own items; Popup builds a native menu from them each time, and FindCommand leads from a command
 * number back to its item.
 */
#include "platform/controls.h"

#include <commctrl.h>

#include <algorithm>

#include "rules/pathrules.h"

namespace pl {

// ---- TLabel ---------------------------------------------------------------

void TLabel::Create(HWND parent, int left, int top) {
  // CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK; without it HandleMessage would see two
  // plain presses and OnDblClick would never run.
  CreateHandle({L"TLabel", CS_DBLCLKS, false}, 0, WS_CHILD | WS_VISIBLE,
               {left, top, left + size_.cx, top + size_.cy}, parent);
  AdjustBounds();
  UpdateTip();
}

HWND MakeToolTip(HWND control) {
  const HWND parent = GetParent(control);
  const HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
  TOOLINFOW ti{};
  // The size without the structure's last, reserved field. Common controls before version 6 refuse
  // the longer one, and the tool would not be added.
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch that window's
  // mouse messages itself, so nobody has to relay them.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  // Lines break where the text says, and a long path stays on one line as far as it can.
  SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
  return tooltip;
}

void TLabel::MakeTip() { tooltip_ = MakeToolTip(hwnd_); }

void TLabel::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  SetText(caption_);
  AdjustBounds();
}

void TLabel::SetFont(const TFont& font) {
  font_ = font;
  // Whatever size is stored, the label is drawn at a size that fits a screen and can be read.
  TFont drawn = font_;
  drawn.Points = std::min(std::max(drawn.Points, kMinReadablePoints), kMaxReadablePoints);
  hfont_.reset(drawn.CreateHandle(dpi_));
  AdjustBounds();
}

// Goes back to font_, the font as asked for, and not to the limited copy SetFont draws with, so
// repeated changes of DPI do not pile up.
void TLabel::SetDpi(int dpi) {
  dpi_ = dpi;
  SetFont(font_);
}

void TLabel::SetColor(TColor color) {
  color_ = color;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void TLabel::SetHint(const std::wstring& hint, bool whenShown) {
  hint_ = hint;
  // With whenShown set, a hidden tooltip is left alone: the hint is stored and reaches it at the
  // next UpdateTip. Where no tooltip exists yet the call goes on, since UpdateTip is what makes
  // one.
  if (whenShown && tooltip_ && !IsWindowVisible(tooltip_)) return;
  UpdateTip();
}

void TLabel::SetHintDetail(const std::wstring& detail) {
  if (detail == hintDetail_) return;
  hintDetail_ = detail;
  UpdateTip();
}

// Joins the parts that hold text, one to a line: the hint, its detail, and the full caption if the
// label shows a shortened one. It compares shown_ with caption_, so both must be up to date before
// it is called.
std::wstring TLabel::TipText() const {
  std::wstring text = hint_;
  for (const std::wstring* line : {&hintDetail_, shown_ != caption_ ? &caption_ : nullptr}) {
    if (!line || line->empty()) continue;
    text += (text.empty() ? L"" : L"\r\n") + *line;
  }
  return text;
}

void TLabel::SetMaxWidth(int width) {
  if (width == maxWidth_) return;
  maxWidth_ = width;
  AdjustBounds();
}

SIZE TLabel::Measure(HDC dc, const std::wstring& text) const {
  // An empty caption is measured as one blank, so the label keeps the height of a line instead of
  // shrinking to nothing.
  const std::wstring measured = text.empty() ? std::wstring(L" ") : text;
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, measured.c_str(), static_cast<int>(measured.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  return {r.right - r.left, r.bottom - r.top};
}

// The drive (or share) and the last folder stay whole; the middle gives way from its start,
// behind an ellipsis, until the text fits.
std::wstring TLabel::Shortened(HDC dc) const {
  const std::wstring& path = caption_;
  const size_t drive = ExtractFileDrive(path).size();
  // For "C:\Work\Alpha\Beta\" with the drive "C:", headEnd is 3 and lastSep is 13. The head is
  // "C:\", the middle "Work\Alpha" and the tail "\Beta\"; the first candidate is
  // "C:\…ork\Alpha\Beta\".
  const size_t headEnd = drive > 0 && drive < path.size() && path[drive] == L'\\' ? drive + 1 : 0;
  const size_t lastSep = ExcludeTrailingDelim(path).rfind(L'\\');
  // A path with no drive, or with a single folder below it, has no middle to give up and comes
  // back whole, even if it is wider than maxWidth_. In "C:\Work" lastSep is 2, below headEnd.
  if (headEnd == 0 || lastSep == std::wstring::npos || lastSep < headEnd) return path;
  const std::wstring head = path.substr(0, headEnd), tail = path.substr(lastSep);
  const std::wstring middle = path.substr(headEnd, lastSep - headEnd);
  for (size_t cut = 1; cut < middle.size(); ++cut) {
    std::wstring candidate = head + L"\u2026" + middle.substr(cut) + tail;
    if (Measure(dc, candidate).cx <= maxWidth_) return candidate;
  }
  return head + L"\u2026" + tail;  // the shortest it gets
}

// A tooltip breaks its lines only at blanks, and a path has few: a line wider than the screen
// is broken after a backslash (or, for a name wider than the screen, anywhere) to fit.
std::wstring TLabel::ShownTipText() const {
  const std::wstring text = TipText();
  const int room = GetSystemMetrics(SM_CXSCREEN) - 16;
  HDC dc = GetDC(hwnd_);
  // Widths hold only for the font the tooltip draws with, so that one is measured. Before a
  // tooltip exists, or when it reports no font, the stock GUI font stands in.
  HFONT font = tooltip_ ? reinterpret_cast<HFONT>(SendMessageW(tooltip_, WM_GETFONT, 0, 0)) : nullptr;
  if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ old = SelectObject(dc, font);
  auto width = [&](const std::wstring& s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  };
  std::wstring shown;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    while (width(line) > room && line.size() > 1) {
      // The longest head that fits, ended after a backslash where there is one.
      int fits = 0;
      SIZE size{};
      GetTextExtentExPointW(dc, line.c_str(), static_cast<int>(line.size()), room, &fits,
                            nullptr, &size);
      // At least one character is taken each time, so the loop ends even where not a single one
      // fits.
      const size_t fit = std::max<size_t>(1, static_cast<size_t>(fits));
      // The search starts at the last character that fits, so the backslash itself stays within
      // the width. With "C:\Alpha\Beta" and fit 10, the slash at 8 gives cut 9: "C:\Alpha\", then
      // "Beta". A slash at 0 is passed over, as it would leave a line of just that backslash.
      const size_t slash = line.rfind(L'\\', fit - 1);
      const size_t cut = slash != std::wstring::npos && slash > 0 ? slash + 1 : fit;
      shown += line.substr(0, cut) + L"\n";
      line.erase(0, cut);
    }
    shown += line;
    if (end == text.size()) break;
    shown += L'\n';
    start = end + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
  return shown;
}

void UpdateToolText(HWND tooltip, HWND control, const wchar_t* text) {
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  // The tooltip finds its tool by hwnd and uId together, so both must be formed exactly as in
  // MakeToolTip.
  ti.hwnd = GetParent(control);
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void TLabel::UpdateTip() {
  // No tooltip window is made until there is something to say. Once it exists, empty text is
  // passed on too, which clears the old tip.
  if (!hwnd_ || (!tooltip_ && TipText().empty())) return;
  if (!tooltip_) MakeTip();
  UpdateToolText(tooltip_, hwnd_, ShownTipText().c_str());
}

void TLabel::SetVisible(bool visible) {
  visible_ = visible;
  ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void TLabel::ReleaseLayout() {
  // The hold is lifted before AdjustBounds runs, which would otherwise only mark the layout
  // pending again. However many changes came during the hold, they cost one layout.
  layoutHeld_ = false;
  if (!layoutPending_) return;
  layoutPending_ = false;
  AdjustBounds();
}

void TLabel::Place(int left, int top) {
  Move(left, top, size_.cx, size_.cy);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

// Width and height are the drawn extent of the caption; the left edge stays.
void TLabel::AdjustBounds() {
  if (!hwnd_) return;
  if (layoutHeld_) {
    layoutPending_ = true;
    return;
  }
  WindowDC dc(hwnd_);
  if (hfont_) dc.Select(hfont_.get());
  const std::wstring before = shown_;
  shown_ = caption_;
  size_ = Measure(dc.get(), shown_);
  if (maxWidth_ > 0 && size_.cx > maxWidth_) {
    shown_ = Shortened(dc.get());
    size_ = Measure(dc.get(), shown_);
  }
  Place(Left(), Top());
  // The tip holds the full caption only while the label shows a shortened one, so a change of
  // shown_ can change the tip. This comes last because TipText reads the new shown_.
  if (shown_ != before) UpdateTip();
}

void TLabel::Paint(HDC dc) {
  RECT r;
  GetClientRect(hwnd_, &r);
  FillSolid(dc, r, color_);
  SelectedObject font(dc, hfont_.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(font_.Color));
  DrawTextW(dc, shown_.c_str(), static_cast<int>(shown_.size()), &r,
            DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
}

LRESULT TLabel::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Paint fills the whole client area itself; erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PaintScope paint(hwnd_);
      Paint(paint.dc());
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
  return Default(msg, wp, lp);
}

// ---- TEdit ----------------------------------------------------------------

void TEdit::Create(HWND parent, int left, int top, int width) {
  // Only the place is noted. MakeHandle creates the window on the first SetVisible(true), SetText
  // or SetFocusAndSelectAll, and does nothing once it exists.
  parent_ = parent;
  left_ = left;
  top_ = top;
  width_ = width;
}

void TEdit::MakeHandle() {
  if (hwnd_ || !parent_) return;
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL,
                          left_, top_, width_, height_, parent_, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return;
  // A font set before the window existed could not be sent to it, so it is handed over here.
  if (hfont_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(hfont_.get()), FALSE);
  Place();
}

bool TEdit::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void TEdit::SetVisible(bool visible) {
  if (visible) MakeHandle();
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

std::wstring TEdit::Text() const { return hwnd_ ? WindowText(hwnd_) : std::wstring(); }

void TEdit::SetText(const std::wstring& text) {
  MakeHandle();
  SetWindowTextW(hwnd_, text.c_str());
}

void TEdit::SetColor(TColor color) {
  color_ = color;
  // The brush carries the old colour; PaintColors makes a new one when next asked.
  brush_.reset();
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

// The height follows the font: its line height plus the frame.
void TEdit::SetFont(const TFont& font, int dpi) {
  font_ = font;
  hfont_.reset(font_.CreateHandle(dpi));
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(hfont_.get()), TRUE);
  WindowDC dc(hwnd_);
  dc.Select(hfont_.get());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc.get(), &tm);
  // A quarter of the line height is added as space, then four border widths: a 16 pixel line with
  // 1 pixel borders gives 16 + 4 + 4 = 24.
  height_ = tm.tmHeight + tm.tmHeight / 4 + GetSystemMetrics(SM_CYBORDER) * 4;
  Place();
}

void TEdit::SetLeft(int left) { left_ = left; Place(); }
void TEdit::SetTop(int top) { top_ = top; Place(); }
void TEdit::SetWidth(int width) { width_ = width; Place(); }

void TEdit::Place() {
  if (!hwnd_) return;
  SetWindowPos(hwnd_, HWND_TOP, left_, top_, width_, height_, SWP_NOACTIVATE);
}

void TEdit::SetFocusAndSelectAll() {
  MakeHandle();
  SetFocus(hwnd_);
  SendMessageW(hwnd_, EM_SETSEL, 0, -1);
}

// The returned brush stays owned by the edit box and is reused until SetColor drops it, so the
// caller must not delete it.
HBRUSH TEdit::PaintColors(HDC dc) {
  COLORREF back = ColorToRGB(color_);
  if (!brush_) brush_.reset(CreateSolidBrush(back));
  SetBkColor(dc, back);
  SetTextColor(dc, ColorToRGB(font_.Color));
  return brush_.get();
}

// ---- TPopupMenu -----------------------------------------------------------

TMenuItem* TPopupMenu::Add(const std::string& name, const std::wstring& caption, WORD shortcut,
                           std::function<void()> onClick) {
  auto item = std::make_unique<TMenuItem>();
  item->Name = name;
  item->Caption = caption;
  item->ShortCut = shortcut;
  item->OnClick = std::move(onClick);
  // Separators use up a number as well. The pointer returned below stays good when items_ grows,
  // because the vector moves the owning pointers and not the items.
  item->Command = nextCommand_++;
  items_.push_back(std::move(item));
  return items_.back().get();
}

TMenuItem* TPopupMenu::AddSubmenu(const std::string& name, const std::wstring& caption,
                                  TPopupMenu* items) {
  TMenuItem* item = Add(name, caption, 0, nullptr);
  item->SubMenu = items;
  // A head opens a submenu and is never a command, so it gives back the number Add took: with
  // nextCommand_ at 5 the head gets 5, then 0, and the next item gets 5.
  item->Command = 0;
  --nextCommand_;
  return item;
}

TMenuItem* TPopupMenu::AddSeparator(const std::string& name) {
  return Add(name, L"-", 0, nullptr);
}

// Submenus are searched in place, and the first match wins, so command numbers must not overlap
// between a menu and its submenus.
TMenuItem* TPopupMenu::FindCommand(UINT command) const {
  for (const auto& i : items_) {
    if (i->SubMenu) {
      if (TMenuItem* found = i->SubMenu->FindCommand(command)) return found;
    } else if (i->Command == command && !i->IsSeparator()) {
      return i.get();
    }
  }
  return nullptr;
}

// Items may share a key where only one of them is in use at a time: the one shown and
// enabled answers, else the one shown, else the first.
TMenuItem* TPopupMenu::FindShortCut(WORD shortcut) const {
  // Zero means no shortcut; without this test it would match the items that have none.
  if (shortcut == 0) return nullptr;
  TMenuItem *shown = nullptr, *first = nullptr;
  for (const auto& i : items_) {
    TMenuItem* item = i.get();
    if (i->SubMenu) item = i->SubMenu->FindShortCut(shortcut);
    if (!item || item->ShortCut != shortcut) continue;
    if (item->Visible && item->Enabled) return item;
    if (item->Visible && !shown) shown = item;
    if (!first) first = item;
  }
  return shown ? shown : first;
}

std::vector<TMenuItem*> TPopupMenu::ShownItems() const {
  std::vector<TMenuItem*> shown;
  for (const auto& i : items_) {
    if (!i->Visible) continue;
    // Separators at the start or next to another are dropped, and those at the end are removed
    // below. Separator, A, separator, hidden B, separator, C, separator comes out as A, separator,
    // C.
    if (i->IsSeparator() && (shown.empty() || shown.back()->IsSeparator())) continue;
    shown.push_back(i.get());
  }
  while (!shown.empty() && shown.back()->IsSeparator()) shown.pop_back();
  return shown;
}

// The result says whether the item was enabled, not whether a handler ran. IsShortCut relies on it
// to call OnGreyedKey for a disabled item.
bool TPopupMenu::Click(TMenuItem& item) {
  if (!item.Enabled) return false;
  if (item.OnClick) item.OnClick();
  return true;
}

std::wstring ShortCutText(WORD shortcut) {
  std::wstring s;
  if (shortcut & scShift) s += L"Shift+";
  if (shortcut & scCtrl) s += L"Ctrl+";
  if (shortcut & scAlt) s += L"Alt+";
  if ((shortcut & 0xFF) == VK_ESCAPE) return s + L"Esc";
  // The low byte is a virtual key code, which for letters and digits equals the character: scCtrl
  // with 'S' reads "Ctrl+S".
  s += static_cast<wchar_t>(shortcut & 0xFF);
  return s;
}

// A submenu goes with its parent when the parent is destroyed.
HMENU TPopupMenu::Build() const {
  HMENU menu = CreatePopupMenu();
  for (TMenuItem* i : ShownItems()) {
    if (i->IsSeparator()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // Grayed changes only how the item is drawn and whether the menu lets it be picked; Click
    // tests Enabled alone, so its shortcut still works.
    UINT flags = MF_STRING | (i->Checked ? MF_CHECKED : 0) |
                 (i->Enabled && !i->Grayed ? 0 : MF_GRAYED);
    if (i->SubMenu) {
      // A head with nothing to open is shown greyed.
      const bool empty = i->SubMenu->ShownItems().empty();
      // With MF_POPUP the next argument is a submenu handle instead of a command number. An empty
      // submenu is not built at all, which leaves no handle without an owner.
      AppendMenuW(menu, empty ? flags | MF_GRAYED : flags | MF_POPUP,
                  empty ? 0 : reinterpret_cast<UINT_PTR>(i->SubMenu->Build()), i->Caption.c_str());
      continue;
    }
    std::wstring text = i->Caption;
    if (i->ShortCut) text += L"\t" + ShortCutText(i->ShortCut);
    AppendMenuW(menu, flags, i->Command, text.c_str());
  }
  return menu;
}

void TPopupMenu::Popup(HWND owner, int x, int y) const {
  MenuHandle menu(Build());
  // The owner must be in the foreground, or the menu would stay open when the user clicks
  // elsewhere. The WM_NULL posted afterwards belongs to the same well-known Windows practice. The
  // choice reaches the owner as WM_COMMAND.
  SetForegroundWindow(owner);
  TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
  PostMessageW(owner, WM_NULL, 0, 0);
}

}  // namespace pl
