#include "platform/heldtip.h"

#include <commctrl.h>

#include <algorithm>

namespace pl {

HeldTip::~HeldTip() {
  // Gone already where its owner went first.
  if (tip_ && IsWindow(tip_) && GetWindow(tip_, GW_OWNER) == owner_) DestroyWindow(tip_);
}

void HeldTip::Make(HWND owner) {
  owner_ = owner;
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;  // placed by the program, not by the mouse
  ti.hwnd = owner;
  ti.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void HeldTip::Show(HWND owner, const std::wstring& text) {
  if (!tip_) Make(owner);
  if (!tip_) return;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT window;
  if (!GetWindowRect(owner_, &window) ||
      !GetMonitorInfoW(MonitorFromWindow(owner_, MONITOR_DEFAULTTONEAREST), &info))
    return;
  const RECT& work = info.rcWork;
  // Lines break where the text says; a path as wide as the screen still fits.
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, work.right - work.left);
  text_ = text;
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = owner_;
  ti.lpszText = const_cast<wchar_t*>(text_.c_str());
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(window.right, window.top));
  SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  shown_ = true;
  // Placed by the size it took, which the control rounds as it likes.
  RECT tip;
  if (!GetWindowRect(tip_, &tip)) return;
  const int cx = tip.right - tip.left, cy = tip.bottom - tip.top;
  int x = window.right;
  if (x + cx > work.right) x = window.left - cx;
  x = std::max<int>(work.left, std::min<int>(x, work.right - cx));
  const int y = std::max<int>(work.top, std::min<int>(window.top, work.bottom - cy));
  SetWindowPos(tip_, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void HeldTip::Hide() {
  if (!tip_ || !shown_) return;
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.hwnd = owner_;
  SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  shown_ = false;
}

}  // namespace pl
