// The commands of the popup menu that have no file of their own.
#include <shlobj.h>

#include "common/MyCommon.h"
#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/handles.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"

namespace pl {

void TForm1::popGClick(void*) {
  // The fallback is stored, not just used for this call, so later calls open the same folder until
  // LastTargetDir is set again, as OnDropDone does after a move.
  if (LastTargetDir.empty()) LastTargetDir = Label1.Caption();
  OpenFolder(LastTargetDir);
}

void TForm1::popFClick(void*) {
  std::wstring path = PickFolder(uitext::kSourceKind);
  // A cancelled choice comes back as an empty path and leaves the source as it was.
  if (!path.empty()) SetCaption(AddTrailingDelim(path));
}

void TForm1::popTClick(void*) {
  std::wstring path = PickFolder(uitext::kDestinationKind);
  if (!path.empty()) Label1.SetCaption(AddTrailingDelim(path));
  // The destination names the settings section, so the caption is set first, and loading precedes
  // saving: the other order would write the previous destination's looks into the new one's
  // section. A cancelled choice also runs this, for the unchanged destination.
  LoadSettings(Label1.Caption());
  SaveSettings(Label1.Caption());
  FitWindow();
  if (!path.empty()) RememberDestination(Label1.Caption());
}

void TForm1::popEClick(void*) {
  // Both captions are read before either is set; otherwise the first set would overwrite the
  // other's value.
  const std::wstring destination = Label1.Caption();
  const std::wstring source = Caption();
  Label1.SetCaption(source);
  SetCaption(destination);
  LoadSettings(Label1.Caption());
  SaveSettings(Label1.Caption());
  FitWindow();
  RememberDestination(Label1.Caption());
}

void TForm1::popLClick(void*) {
  ColorDialog1.Color = Label1.Color();
  if (!ColorDialog1.Execute(hwnd_)) return;
  Label1.SetColor(ColorDialog1.Color);
  SaveSettings(Label1.Caption());
}

void TForm1::popOClick(void*) {
  FontDialog1.Font = Label1.Font();
  if (!FontDialog1.Execute(hwnd_, dpi_)) return;
  Label1.SetFont(FontDialog1.Font);
  FitWindow();
  SaveSettings(Label1.Caption());
}

void TForm1::popWClick(void*) {
  // Kept before SetFont replaces it: white text on navy becomes navy text on white.
  const TColor textColor = Label1.Font().Color;
  TFont font = Label1.Font();
  font.Color = Label1.Color();
  Label1.SetFont(font);
  Label1.SetColor(textColor);
  SetColor(Label1.Color());
  SaveSettings(Label1.Caption());
}

// Saves the current looks under a fixed section instead of the destination's own.
void TForm1::popAClick(void*) { SaveSettings(L"Standard"); }

void TForm1::popNClick(void*) { Ui().StartProgram(hwnd_, L"Open", ParamStr(0), L"", L"", SW_SHOW); }

// Owned by the window, so that the keys go back to it when the box is closed.
void TForm1::popVClick(void*) {
  ModalScope modal;
  const std::wstring text = std::wstring(uitext::kVersion) + L"\n" +
                            (sizeof(void*) == 8 ? uitext::T(uitext::kBuild64) : uitext::T(uitext::kBuild32)) + L"\n" +
                            uitext::T(uitext::kSettingsFileLabel) + SettingsFileName();
  Ui().ShowMessageBox(hwnd_, text, Application.Title(), MB_OK | MB_SETFOREGROUND);
}

void TForm1::popXClick(void*) { Close(); }

std::wstring TForm1::PickFolder(const std::wstring& kind) {
  ShellMemory buffer(CoTaskMemAlloc(MAX_PATH * sizeof(wchar_t)));
  if (!buffer) return std::wstring();
  PIDLIST_ABSOLUTE desktopList = nullptr;
  if (FAILED(shell::DesktopLocation(hwnd_, &desktopList)))
    return std::wstring();
  ShellMemory desktop(desktopList);
  BROWSEINFOW info{};
  info.hwndOwner = hwnd_;
  info.pidlRoot = desktopList;
  info.pszDisplayName = static_cast<wchar_t*>(buffer.get());
  info.lpszTitle =
      kind == uitext::kSourceKind ? uitext::T(uitext::kChooseSourceTitle) : uitext::T(uitext::kChooseDestinationTitle);
  info.ulFlags = 0;
  PIDLIST_ABSOLUTE chosenList;
  {
    // COM must be ready on this thread before the shell's folder dialog opens. The modal scope
    // ends with the block, and until then drops are refused and a finished job's results wait.
    Application.UseCom();
    ModalScope modal;
    chosenList = Ui().BrowseFolder(info);
  }
  if (!chosenList) return std::wstring();
  // Takes ownership of the list, which is freed after its path has been read.
  ShellMemory chosen(chosenList);
  return shell::PathOfList(chosenList);
}

}  // namespace pl
