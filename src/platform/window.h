// The base of the program's own windows: one class registration per class name, the
// window procedure that finds its object (stored at WM_NCCREATE) and is the exception
// boundary, and the geometry and text of a window.
#pragma once
#include <windows.h>

#include <string>

namespace pl {

// Gives a window class the program's icon (resource 1) in both sizes. The small one is the
// icon file's own small image: left unset, it would be made by scaling the large one down at
// every registration.
void SetProgramIcons(WNDCLASSEXW& wc);

class TWindow {
 public:
  TWindow() = default;
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  // Outer bounds: in screen pixels for a top-level window, in the parent's client
  // coordinates for a child.
  int Left() const { return Bounds().left; }
  int Top() const { return Bounds().top; }
  int Width() const;
  int Height() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetPosition(int left, int top);  // one move; the size stays
  void SetWidth(int width);
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  std::wstring Text() const;
  void SetText(const std::wstring& text);

 protected:
  struct ClassInfo {
    const wchar_t* name;
    UINT style;
    bool programIcon;
  };
  void CreateHandle(const ClassInfo& cls, DWORD exStyle, DWORD style, const RECT& bounds,
                    HWND parent);
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }
  RECT Bounds() const;
  void Move(int left, int top, int width, int height);

  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
};

// The screen density a window is shown at (per monitor where the system knows it).
int WindowDpi(HWND hwnd);

// The text of any window, through the wide calls.
std::wstring WindowText(HWND hwnd);

}  // namespace pl
