// The few controls the window is made of.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/handles.h"
#include "platform/window.h"

namespace pl {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// A tooltip owned by the control's parent, with the control as its one tool, its text empty.
HWND MakeToolTip(HWND control);
// The text of the tooltip's tool for a control (the tool is the control, in its parent).
void UpdateToolText(HWND tooltip, HWND control, const wchar_t* text);

// An opaque, auto-sized, centred single-line label with a hint.
class TLabel : public TWindow {
 public:
  void Create(HWND parent, int left, int top);

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& caption);
  // What it shows: the caption, or a path too wide for the room given shortened in the
  // middle, its drive and last folder kept whole.
  const std::wstring& DisplayText() const { return shown_; }
  // The widest it may grow, in pixels (0: no limit); the tooltip then shows the caption.
  void SetMaxWidth(int width);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  // The screen density its font is made for.
  void SetDpi(int dpi);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const std::wstring& Hint() const { return hint_; }
  // `whenShown`: a hint that changes often (a drop's progress) reaches the tooltip only while
  // it is shown; the next hint set otherwise brings it up to date.
  void SetHint(const std::wstring& hint, bool whenShown = false);
  // A line shown below the hint in the tooltip (empty: none).
  void SetHintDetail(const std::wstring& detail);
  // What the tooltip shows: the hint, and the detail on the line below.
  std::wstring TipText() const;
  // The tooltip's text as shown: each line no wider than the screen.
  std::wstring ShownTipText() const;
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void SetLeft(int left) { Place(left, Top()); }
  void SetTop(int top) { Place(Left(), top); }
  void SetPosition(int left, int top) { Place(left, top); }
  // While held, a new font or caption does not resize the label: it is measured once, when
  // released. Each measure and resize costs time where the window is being started.
  void HoldLayout() { layoutHeld_ = true; }
  void ReleaseLayout();

  std::function<void()> OnDblClick;
  std::function<void(TMouseButton)> OnMouseDown;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void Paint(HDC dc);
  void AdjustBounds();
  void Place(int left, int top);

  // Made when it first has something to show: an empty tip shows nothing, and one window
  // fewer at start-up brings the window up sooner.
  HWND tooltip_ = nullptr;
  void MakeTip();
  void UpdateTip();

  std::wstring caption_, shown_, hint_, hintDetail_;
  int maxWidth_ = 0;
  SIZE Measure(HDC dc, const std::wstring& text) const;
  std::wstring Shortened(HDC dc) const;
  TFont font_;
  FontHandle hfont_;
  int dpi_ = 96;
  TColor color_ = clBtnFace;
  bool visible_ = true;
  bool layoutHeld_ = false, layoutPending_ = false;
  SIZE size_{10, 10};
};

// A status bar with one panel, at the bottom of its parent, drawn by the program: a text too
// long for it ends with "…" and is whole in its tooltip, and a job's progress is a bar
// across it.
class TStatusBar {
 public:
  void Create(HWND parent);
  HWND Handle() const { return hwnd_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int Height() const;
  void SetPanelText(const std::wstring& text);
  std::wstring PanelText() const;  // as the control holds it
  // The text as drawn: whole, or as much as fits followed by "…".
  std::wstring ShownText() const;
  // Lines the tooltip shows under the text (empty: none).
  void SetTipDetail(const std::wstring& detail);
  // What the tooltip shows: the text when it is cut, then the detail; empty: no tooltip.
  std::wstring TipText() const;
  // How far a job has come, in thousandths; below 0: no bar.
  void SetProgress(int permille);
  int Progress() const { return progress_; }
  // Where the bar is drawn (the panel, inside its frame), in client coordinates.
  RECT BarRect() const;
  // The width the panel needs to show a text whole.
  int TextWidth(const std::wstring& text) const;
  void ParentResized();
  // The bar as it is drawn on WM_PAINT, into any device context.
  void Paint(HDC dc) const;

 private:
  static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                               DWORD_PTR self) noexcept;
  RECT TextRect() const;
  HFONT BarFont() const;
  void UpdateTip();
  HWND hwnd_ = nullptr;
  // Made when it first has something to show.
  HWND tooltip_ = nullptr;
  bool visible_ = true;
  int progress_ = -1;
  std::wstring tipDetail_, tipShown_;
};

// A single-line edit box whose height follows its font.
// The box is made when it is first shown or given text: most sessions never show it, and
// making it would only delay the window. Until then its handle is null.
class TEdit {
 public:
  void Create(HWND parent, int left, int top, int width);
  HWND Handle() const { return hwnd_; }
  bool Visible() const;
  void SetVisible(bool visible);
  std::wstring Text() const;
  void SetText(const std::wstring& text);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font, int dpi);
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetFocusAndSelectAll();
  // Answer to WM_CTLCOLOREDIT from the parent.
  HBRUSH PaintColors(HDC dc);

 private:
  void MakeHandle();
  void Place();
  HWND parent_ = nullptr;
  HWND hwnd_ = nullptr;
  TColor color_ = clWindow;
  TFont font_;
  FontHandle hfont_;
  BrushHandle brush_;
  int left_ = 0, top_ = 0, width_ = 65, height_ = 20;
};

constexpr WORD scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
// The command id of a menu's first item; the others follow in menu order.
constexpr UINT kFirstMenuCommand = 100;

class TPopupMenu;

struct TMenuItem {
  std::string Name;
  std::wstring Caption;  // "-" for a separator
  WORD ShortCut = 0;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  UINT Command = 0;
  std::function<void()> OnClick;
  // Shown greyed and not chosen from the menu; its key still runs the handler, which asks
  // again (what greys it may have changed since the menu was last shown).
  bool Grayed = false;
  // A submenu's head: it opens these items and has no command of its own.
  TPopupMenu* SubMenu = nullptr;
  // Its key was pressed while it is greyed: the window may say why.
  std::function<void()> OnGreyedKey;
  bool IsSeparator() const { return Caption == L"-"; }
};

class TPopupMenu {
 public:
  // A submenu numbers its commands from a first of its own.
  explicit TPopupMenu(UINT firstCommand = kFirstMenuCommand) : nextCommand_(firstCommand) {}
  TMenuItem* Add(const std::string& name, const std::wstring& caption, WORD shortcut,
                 std::function<void()> onClick);
  TMenuItem* AddSeparator(const std::string& name);
  // A head takes no command number: the items after it keep theirs.
  TMenuItem* AddSubmenu(const std::string& name, const std::wstring& caption, TPopupMenu* items);
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
  // Both look into the submenus too.
  TMenuItem* FindCommand(UINT command) const;
  TMenuItem* FindShortCut(WORD shortcut) const;
  // The items as the menu shows them: visible ones, without separators that would stand
  // first, last or next to another.
  std::vector<TMenuItem*> ShownItems() const;
  // Runs an item's handler if it is enabled; false when it is not.
  static bool Click(TMenuItem& item);
  // Opens the menu at screen point (x, y); the choice comes back as WM_COMMAND.
  void Popup(HWND owner, int x, int y) const;

 private:
  HMENU Build() const;
  std::vector<std::unique_ptr<TMenuItem>> items_;
  UINT nextCommand_;
};

std::wstring ShortCutText(WORD shortcut);

}  // namespace pl
