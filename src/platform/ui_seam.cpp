/*
 * Passes message boxes, dialogs, program starts and shutdown holds on to the system, behind a
 * pointer that decides which UiSeam object Ui() returns. SetUi changes that object for later Ui()
 * calls and does not take ownership, so a replacement must outlive its use. ModalScope and
 * ModalOpen share a separate counter that the dialog calls here do not touch.
 */
#include "platform/ui_seam.h"

#include "platform/shell.h"
#include "platform/system_functions.h"

namespace pl {

int UiSeam::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                           UINT flags) {
  return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

PIDLIST_ABSOLUTE UiSeam::BrowseFolder(BROWSEINFOW& info) { return shell::BrowseForFolder(info); }

bool UiSeam::PickColor(CHOOSECOLORW& info) {
  // A missing function gives the same false as a cancelled dialog.
  const auto choose = System().chooseColor;
  return choose && choose(&info) != FALSE;
}

bool UiSeam::PickFont(CHOOSEFONTW& info) {
  const auto choose = System().chooseFont;
  return choose && choose(&info) != FALSE;
}

bool UiSeam::StartProgram(HWND owner, const std::wstring& verb, const std::wstring& file,
                          const std::wstring& params, const std::wstring& dir, int show) {
  return shell::Execute(owner, verb.c_str(), file.c_str(), params.c_str(), dir.c_str(), show);
}

std::wstring UiSeam::ProgramFor(const std::wstring& extension) {
  return shell::ProgramFor(extension.c_str());
}

// Looked up at run time: a system without them only loses the reason shown at shutdown.
void UiSeam::BlockShutdown(HWND window, const std::wstring& reason) {
  if (const auto create = System().shutdownBlockReasonCreate) create(window, reason.c_str());
}

void UiSeam::AllowShutdown(HWND window) {
  if (const auto destroy = System().shutdownBlockReasonDestroy) destroy(window);
}

namespace {
// A count, so that scopes can nest: with two open, closing the inner one leaves 1 and ModalOpen()
// stays true.
int g_modalDepth = 0;
}  // namespace

ModalScope::ModalScope() { ++g_modalDepth; }
ModalScope::~ModalScope() { --g_modalDepth; }
bool ModalOpen() { return g_modalDepth > 0; }

namespace {
UiSeam g_real;
UiSeam* g_current = &g_real;
}  // namespace

UiSeam& Ui() { return *g_current; }
void SetUi(UiSeam* seam) { g_current = seam ? seam : &g_real; }

}  // namespace pl
