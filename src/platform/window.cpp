/*
 * Ties each native window to a TWindow object and routes its messages there. CreateHandle
 * registers the class if needed and passes the object along with the creation call; WndProc stores
 * it in the window's user data and from then on hands messages to the virtual HandleMessage. The
 * geometry methods keep no copy of the bounds but ask the system each time, so they need a created
 * window.
 */
#include "platform/window.h"

#include "platform/graphics.h"
#include "platform/guard.h"
#include "platform/system_functions.h"

namespace pl {

void SetProgramIcons(WNDCLASSEXW& wc) {
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  // LR_SHARED leaves the icon to the system, so nothing here has to destroy it.
  wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

TWindow::~TWindow() {
  if (hwnd_) {
    // DestroyWindow still sends messages. With the pointer cleared first, they go to
    // DefWindowProcW instead of an object whose derived part is already gone.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void TWindow::CreateHandle(const ClassInfo& cls, DWORD exStyle, DWORD style, const RECT& bounds,
                           HWND parent) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // A class already registered is reused as it stands, so a later ClassInfo with the same name
  // cannot change its style or icon.
  if (!GetClassInfoExW(instance, cls.name, &wc)) {
    wc.cbSize = sizeof wc;
    wc.style = cls.style;
    wc.lpfnWndProc = &TWindow::WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    if (cls.programIcon) SetProgramIcons(wc);
    wc.lpszClassName = cls.name;
    RegisterClassExW(&wc);
  }
  // The returned handle is not needed: WndProc sets hwnd_ during this call, so handlers that run
  // before it returns can already use it.
  CreateWindowExW(exStyle, cls.name, L"", style, bounds.left, bounds.top,
                  bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                  instance, this);
}

LRESULT CALLBACK TWindow::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  if (msg == WM_NCCREATE) {
    auto* self = static_cast<TWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE, when no object is stored yet.
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  return Guarded([&] { return self->HandleMessage(msg, wp, lp); }, 0);
}

RECT TWindow::Bounds() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  // SetWindowPos takes a child's position in its parent's client coordinates, so Bounds must use
  // the same ones for Move to keep the unchanged sides in place.
  if (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CHILD)
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd_), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int TWindow::Width() const {
  RECT r = Bounds();
  return r.right - r.left;
}

int TWindow::Height() const {
  RECT r = Bounds();
  return r.bottom - r.top;
}

int TWindow::ClientWidth() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r.right;
}

int TWindow::ClientHeight() const {
  RECT r{};
  GetClientRect(hwnd_, &r);
  return r.bottom;
}

void TWindow::Move(int left, int top, int width, int height) {
  SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWindow::SetLeft(int left) { Move(left, Top(), Width(), Height()); }
void TWindow::SetTop(int top) { Move(Left(), top, Width(), Height()); }
void TWindow::SetPosition(int left, int top) {
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void TWindow::SetWidth(int width) { Move(Left(), Top(), width, Height()); }
// The frame is the difference between outer and client width: with 216 outside and 200 inside,
// asking for 300 sets 316.
void TWindow::SetClientWidth(int width) { SetWidth(Width() - ClientWidth() + width); }
void TWindow::SetClientHeight(int height) {
  Move(Left(), Top(), Width(), Height() - ClientHeight() + height);
}

std::wstring TWindow::Text() const { return WindowText(hwnd_); }
void TWindow::SetText(const std::wstring& text) { SetWindowTextW(hwnd_, text.c_str()); }

int WindowDpi(HWND hwnd) {
  // Windows 10 and later; older systems have one density for every screen.
  const auto getDpi = System().getDpiForWindow;
  UINT dpi = getDpi && hwnd ? getDpi(hwnd) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : ScreenPixelsPerInch();
}

std::wstring WindowText(HWND hwnd) {
  int n = GetWindowTextLengthW(hwnd);
  // One extra unit leaves room for the terminating null; the count actually copied then sets the
  // final length.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(hwnd, &s[0], n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

}  // namespace pl
