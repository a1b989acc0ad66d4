#include "platform/application.h"

#include <commctrl.h>
#include <objbase.h>

#include <exception>

#include "platform/system_functions.h"
#include "platform/ui_seam.h"
#include "rules/mbcs.h"

namespace pl {

TApplication Application;

namespace {

// The exception being handled is none of the program's own: the library's checks (an
// index out of range, a length past its limit, memory that ran out) or something unknown.
bool LibraryFailure(const std::exception_ptr& failure) noexcept {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception&) {
    return false;
  } catch (...) {
    return true;
  }
}

}  // namespace

void ShowErrorBox(const std::wstring& message, const std::wstring& detail) noexcept {
  // Called from the boundary's handlers: the exception they caught says whose it is.
  if (LibraryFailure(std::current_exception())) return Application.ShowInternalError();
  Application.ShowException(message, detail);
}

DoingScope::DoingScope(const uitext::Text& what) noexcept
    : outer_(Application.doing_), unwinding_(std::uncaught_exceptions()) {
  if (!outer_) Application.failedWhile_ = nullptr;  // what an earlier failure left
  Application.doing_ = &what;
}

DoingScope::~DoingScope() {
  // Left by a failure: the first scope it leaves is the innermost.
  if (std::uncaught_exceptions() > unwinding_ && !Application.failedWhile_)
    Application.failedWhile_ = Application.doing_;
  Application.doing_ = outer_;
}

namespace {
const wchar_t kAppClass[] = L"TApplication";
}  // namespace

void TApplication::Initialize() {
  if (handle_) return;
  ResolveSystemFunctions();
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  SetProgramIcons(wc);
  wc.lpszClassName = kAppClass;
  RegisterClassExW(&wc);
  // Never shown: the main form is owned by it, so the program has no taskbar button.
  handle_ = CreateWindowExW(0, kAppClass, title_.c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, 0,
                            nullptr, nullptr, wc.hInstance, nullptr);
}

void TApplication::UseCom() {
  // S_FALSE, meaning COM was already running on this thread, counts as success too and needs its
  // own CoUninitialize; the flag makes Finalize call it once.
  if (!comInitialized_) comInitialized_ = SUCCEEDED(CoInitialize(nullptr));
}

bool TApplication::UseOle() {
  if (!oleInitialized_) oleInitialized_ = SUCCEEDED(OleInitialize(nullptr));
  return oleInitialized_;
}

void TApplication::Finalize() {
  if (handle_) DestroyWindow(handle_);
  handle_ = nullptr;
  if (oleInitialized_) OleUninitialize();
  oleInitialized_ = false;
  if (comInitialized_) CoUninitialize();
  comInitialized_ = false;
}

void TApplication::SetTitle(const std::wstring& title) {
  title_ = title;
  if (handle_) SetWindowTextW(handle_, title_.c_str());
}

void TApplication::SetMainForm(HWND form, TPopupMenu* shortcuts,
                               std::function<void()> onActivate) {
  mainForm_ = form;
  shortcuts_ = shortcuts;
  onActivate_ = std::move(onActivate);
}

void TApplication::Run() {
  if (!mainForm_) return;
  ShowWindow(mainForm_, SW_SHOWNORMAL);
  // Painted first, so the libraries only some commands need do not delay the window; no
  // thread is made before the loop runs.
  UpdateWindow(mainForm_);
  ResolveLibraryFunctions();
  if (onActivate_) GuardedCall([this] {
    DoingScope doing(uitext::kWhileStarting);
    onActivate_();
  });
  MSG msg;
  while (!terminated_) {
    BOOL r = GetMessageW(&msg, nullptr, 0, 0);
    if (r <= 0) {
      terminated_ = true;
      break;
    }
    if (IsShortCut(msg) || DialogKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool TApplication::ProcessMessage() {
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    terminated_ = true;
    return true;
  }
  if (!IsShortCut(msg) && !DialogKey(msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

bool TApplication::IsShortCut(const MSG& msg) {
  if (!shortcuts_ || (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)) return false;
  if (msg.hwnd != mainForm_ && !IsChild(mainForm_, msg.hwnd)) return false;
  WORD sc = static_cast<WORD>(msg.wParam & 0xFF);
  if (GetKeyState(VK_SHIFT) < 0) sc |= scShift;
  if (GetKeyState(VK_CONTROL) < 0) sc |= scCtrl;
  if (GetKeyState(VK_MENU) < 0) sc |= scAlt;
  // A plain key (Esc) typed into an edit box is the box's own.
  if (!(sc & (scCtrl | scAlt)) && msg.hwnd != mainForm_ &&
      (SendMessageW(msg.hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL))
    return false;
  TMenuItem* item = shortcuts_->FindShortCut(sc);
  if (!item) return false;
  GuardedCall([item] {
    DoingScope doing(uitext::kWhileCommand);
    if (!TPopupMenu::Click(*item) && item->OnGreyedKey) item->OnGreyedKey();
  });
  return true;
}

bool TApplication::DialogKey(MSG& msg) {
  if (!dialog_ || !IsWindow(dialog_)) return false;
  if (msg.hwnd != dialog_ && !IsChild(dialog_, msg.hwnd)) return false;
  return IsDialogMessageW(dialog_, &msg) != FALSE;
}

void TApplication::Terminate() {
  terminated_ = true;
  // The flag alone would not wake a GetMessageW that is waiting on an empty queue.
  PostQuitMessage(0);
}

void TApplication::ShowException(const std::wstring& message,
                                 const std::wstring& detail) noexcept {
  try {
    HWND owner = mainForm_ && IsWindowVisible(mainForm_) ? mainForm_ : nullptr;
    std::wstring text = WithFinalPeriod(message);
    if (!detail.empty()) text += L"\n" + detail;
    // A quit message already waiting would close the box before anyone could read it.
    MSG quit;
    const bool quitting = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    ModalScope modal;
    Ui().ShowMessageBox(owner, text, title_, MB_OK | MB_ICONSTOP);
    // Put back with its exit code, so the loop outside still ends.
    if (quitting) PostQuitMessage(static_cast<int>(quit.wParam));
  } catch (...) {
  }
}

void TApplication::ShowInternalError() noexcept {
  const uitext::Text* what = failedWhile_ ? failedWhile_ : doing_ ? doing_ : &uitext::kWhileWindow;
  failedWhile_ = nullptr;
  ShowException(uitext::T(uitext::kInternalError), uitext::T(*what));
}

}  // namespace pl
