#include "platform/ui_seam.h"

#include <shellapi.h>

namespace pl {

int UiSeam::ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                           UINT flags) {
  return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

PIDLIST_ABSOLUTE UiSeam::BrowseFolder(BROWSEINFOW& info) { return SHBrowseForFolderW(&info); }

namespace {

// The common dialog library (and the printing libraries it brings along) is loaded when a
// dialog is first asked for, from the system folder: at start-up it would only delay the
// window.
template <typename Fn>
Fn DialogFunction(const char* name) {
  static const HMODULE library = [] {
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return HMODULE();
    return LoadLibraryW((std::wstring(system) + L"\\comdlg32.dll").c_str());
  }();
  if (!library) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

bool UiSeam::PickColor(CHOOSECOLORW& info) {
  static const auto choose = DialogFunction<decltype(&ChooseColorW)>("ChooseColorW");
  return choose && choose(&info) != FALSE;
}

bool UiSeam::PickFont(CHOOSEFONTW& info) {
  static const auto choose = DialogFunction<decltype(&ChooseFontW)>("ChooseFontW");
  return choose && choose(&info) != FALSE;
}

void UiSeam::StartProgram(HWND owner, const std::wstring& verb, const std::wstring& file,
                          const std::wstring& params, const std::wstring& dir, int show) {
  ShellExecuteW(owner, verb.c_str(), file.c_str(), params.c_str(), dir.c_str(), show);
}

namespace {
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
