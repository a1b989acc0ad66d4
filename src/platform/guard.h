// The exception boundary: every window procedure and event runs behind it, and what
// escapes a handler is shown in the error box.
#pragma once
#include <exception>
#include <functional>
#include <string>

#include "platform/errors.h"

namespace pl {

// The error box (the application object's); never throws.
void ShowErrorBox(const std::wstring& message, const std::wstring& detail) noexcept;

template <class F>
auto Guarded(F&& body, decltype(body()) fallback) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const Exception& e) {
    ShowErrorBox(e.Message(), e.Detail());
  } catch (const std::exception& e) {
    ShowErrorBox(std::wstring(e.what(), e.what() + std::char_traits<char>::length(e.what())),
                 std::wstring());
  } catch (...) {
    ShowErrorBox(L"?", std::wstring());
  }
  return fallback;
}

inline void GuardedCall(const std::function<void()>& body) noexcept {
  Guarded([&] { body(); return 0; }, 0);
}

}  // namespace pl
