// The few controls the window is made of.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/handles.h"

namespace pl {

enum TMouseButton { mbLeft, mbRight, mbMiddle };

std::string WindowText(HWND hwnd);

// An opaque, auto-sized, centred single-line label with a hint.
class TLabel {
 public:
  void Create(HWND parent, int left, int top);
  HWND Handle() const { return hwnd_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left);
  void SetTop(int top);

  std::function<void()> OnDblClick;
  std::function<void(TMouseButton)> OnMouseDown;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void Paint(HDC dc);
  void AdjustBounds();
  void Place();

  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  std::string caption_, hint_;
  TFont font_;
  FontHandle hfont_;
  TColor color_ = clBtnFace;
  bool visible_ = true;
  int left_ = 0, top_ = 0, width_ = 10, height_ = 10;
};

// A status bar with one panel, at the bottom of its parent.
class TStatusBar {
 public:
  void Create(HWND parent);
  HWND Handle() const { return hwnd_; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int Height() const;
  void SetPanelText(const std::string& text);
  std::string PanelText() const;  // as the control holds it
  void ParentResized();

 private:
  HWND hwnd_ = nullptr;
  bool visible_ = true;
};

// A single-line edit box whose height follows its font.
class TEdit {
 public:
  void Create(HWND parent, int left, int top, int width);
  HWND Handle() const { return hwnd_; }
  bool Visible() const;
  void SetVisible(bool visible);
  std::string Text() const;
  void SetText(const std::string& text);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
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
  void Place();
  HWND hwnd_ = nullptr;
  TColor color_ = static_cast<TColor>(0xFF000005);  // window colour
  TFont font_;
  FontHandle hfont_;
  BrushHandle brush_;
  int left_ = 0, top_ = 0, width_ = 65, height_ = 20;
};

constexpr WORD scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

struct TMenuItem {
  std::string Name;
  std::string Caption;  // "-" for a separator
  WORD ShortCut = 0;
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  UINT Command = 0;
  std::function<void()> OnClick;
  bool IsSeparator() const { return Caption == "-"; }
};

class TPopupMenu {
 public:
  TMenuItem* Add(const std::string& name, const std::string& caption, WORD shortcut,
                 std::function<void()> onClick);
  TMenuItem* AddSeparator(const std::string& name);
  const std::vector<std::unique_ptr<TMenuItem>>& Items() const { return items_; }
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
  std::vector<std::unique_ptr<TMenuItem>> items_;
};

std::string ShortCutText(WORD shortcut);

}  // namespace pl
