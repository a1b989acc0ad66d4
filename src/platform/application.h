// The application object: COM, the hidden window that carries the title, the message
// loop with its menu shortcuts, and the one place where exceptions are shown.
#pragma once
#include <windows.h>

#include <exception>
#include <functional>
#include <string>

#include "platform/controls.h"
#include "platform/errors.h"

namespace pl {

class TApplication {
 public:
  void Initialize();
  void Finalize();
  HWND Handle() const { return handle_; }
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // The main form's window, the menu whose shortcuts it answers, and what runs once it
  // has been shown.
  void SetMainForm(HWND form, TPopupMenu* shortcuts, std::function<void()> onActivate);
  void Run();
  // Handles one waiting message; false when the queue is empty.
  bool ProcessMessage();
  void ProcessMessages();
  // A Ctrl+letter key matching a menu item: runs it if enabled, and swallows the key.
  bool IsShortCut(const MSG& msg);

  void Terminate();
  bool Terminated() const { return terminated_; }
  void ResetTerminated() { terminated_ = false; }

  // The error box: caption the title, stop icon, OK, the message with the final-period rule.
  void ShowException(const std::string& message) noexcept;

 private:
  HWND handle_ = nullptr;
  HWND mainForm_ = nullptr;
  TPopupMenu* shortcuts_ = nullptr;
  std::function<void()> onActivate_;
  std::string title_;
  bool terminated_ = false;
  bool comInitialized_ = false;
};

extern TApplication Application;

// The exception boundary of every window procedure and event.
template <class F>
auto Guarded(F&& body, decltype(body()) fallback) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const Exception& e) {
    Application.ShowException(e.Message());
  } catch (const std::exception& e) {
    Application.ShowException(e.what());
  } catch (...) {
    Application.ShowException("?");
  }
  return fallback;
}

inline void GuardedCall(const std::function<void()>& body) noexcept {
  Guarded([&] { body(); return 0; }, 0);
}

}  // namespace pl
