// The application object: COM, the hidden window that carries the title, the message
// loop with its menu shortcuts, and the error box.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "platform/controls.h"
#include "platform/guard.h"
#include "platform/uitext.h"

namespace pl {

class TApplication {
 public:
  void Initialize();
  void Finalize();
  // COM for this thread, started when something first needs it (the folder chooser, a
  // shortcut file) rather than at start-up, where it would only delay the window.
  void UseCom();
  // OLE for this thread (drag and drop); false where it cannot be had.
  bool UseOle();
  HWND Handle() const { return handle_; }
  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& title);

  // The main form's window, the menu whose shortcuts it answers, and what runs once it
  // has been shown.
  void SetMainForm(HWND form, TPopupMenu* shortcuts, std::function<void()> onActivate);
  void Run();
  // Handles one waiting message; false when the queue is empty.
  bool ProcessMessage();
  void ProcessMessages();
  // A Ctrl+letter key matching a menu item: runs it if enabled, and swallows the key.
  bool IsShortCut(const MSG& msg);
  // A window of the program's own with a dialog box's keys (Tab, Enter, Esc, letters);
  // null: none.
  void SetDialogWindow(HWND window) { dialog_ = window; }

  void Terminate();
  bool Terminated() const { return terminated_; }
  void ResetTerminated() { terminated_ = false; }

  // The error box: caption the title, stop icon, OK; the message with the final-period
  // rule, and what it concerns on the lines below.
  void ShowException(const std::wstring& message, const std::wstring& detail) noexcept;
  // The box of a failure inside the library's own checks, whose text is no message for a
  // user: an internal error, and what the window's thread was doing (the innermost
  // DoingScope the failure left, or the one still open).
  void ShowInternalError() noexcept;

 private:
  friend class DoingScope;
  const uitext::Text* doing_ = nullptr;       // the innermost scope open
  const uitext::Text* failedWhile_ = nullptr;  // the innermost scope a failure left
  HWND handle_ = nullptr;
  HWND mainForm_ = nullptr;
  HWND dialog_ = nullptr;
  bool DialogKey(MSG& msg);
  TPopupMenu* shortcuts_ = nullptr;
  std::function<void()> onActivate_;
  std::wstring title_;
  bool terminated_ = false;
  bool comInitialized_ = false;
  bool oleInitialized_ = false;
};

extern TApplication Application;

// Names what the window's thread is doing, for the box of an internal error. On the
// window's thread only.
class DoingScope {
 public:
  explicit DoingScope(const uitext::Text& what) noexcept;
  ~DoingScope();
  DoingScope(const DoingScope&) = delete;
  DoingScope& operator=(const DoingScope&) = delete;

 private:
  const uitext::Text* outer_;
  int unwinding_;  // exceptions in flight when it opened
};

}  // namespace pl
