#include "platform/ui_seam.h"

#include <shellapi.h>

namespace pl {

int UiSeam::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption,
                       UINT flags) {
  return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

PIDLIST_ABSOLUTE UiSeam::BrowseFolder(BROWSEINFOA& info) { return SHBrowseForFolderA(&info); }

bool UiSeam::PickColor(CHOOSECOLORA& info) { return ChooseColorA(&info) != FALSE; }

bool UiSeam::PickFont(CHOOSEFONTA& info) { return ChooseFontA(&info) != FALSE; }

void UiSeam::StartProgram(HWND owner, const std::string& verb, const std::string& file,
                          const std::string& params, const std::string& dir, int show) {
  ShellExecuteA(owner, verb.c_str(), file.c_str(), params.c_str(), dir.c_str(), show);
}

namespace {
UiSeam g_real;
UiSeam* g_current = &g_real;
}  // namespace

UiSeam& Ui() { return *g_current; }
void SetUi(UiSeam* seam) { g_current = seam ? seam : &g_real; }

}  // namespace pl
