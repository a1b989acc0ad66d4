// A tooltip of the program's own beside its window, for a drag whose source shows no
// description in its drag image: what a drop would do, while the files are held.
#pragma once
#include <windows.h>

#include <string>

namespace pl {

class HeldTip {
 public:
  HeldTip() = default;
  ~HeldTip();
  HeldTip(const HeldTip&) = delete;
  HeldTip& operator=(const HeldTip&) = delete;
  // Shown beside the owner's window (right of it, else left), within the work area of its
  // screen, at the size its text needs.
  void Show(HWND owner, const std::wstring& text);
  void Hide();
  bool Shown() const { return shown_; }
  const std::wstring& Text() const { return text_; }
  HWND Handle() const { return tip_; }

 private:
  void Make(HWND owner);
  HWND tip_ = nullptr, owner_ = nullptr;
  std::wstring text_;
  bool shown_ = false;
};

}  // namespace pl
