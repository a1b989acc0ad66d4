// The commands of the popup menu that have no file of their own.
#include <shlobj.h>

#include "common/MyCommon.h"
#include "mainform/PLmain.h"
#include "platform/application.h"
#include "platform/args.h"
#include "platform/text.h"
#include "platform/ui_seam.h"

namespace pl {

void TForm1::popGClick(void*) {
  if (LastTargetDir.empty()) LastTargetDir = Label1.Caption();
  SettingsScope scope;
  const std::string exe = scope.ini().ReadString("Standard", "exe", "explorer");
  Ui().StartProgram(hwnd_, "Open", exe, LastTargetDir, "", SW_SHOW);
}

void TForm1::popFClick(void*) {
  std::string path = PickFolder(Ansi("移動元"));
  if (!path.empty()) SetCaption(AddTrailingDelim(path));
}

void TForm1::popTClick(void*) {
  std::string path = PickFolder(Ansi("移動先"));
  if (!path.empty()) Label1.SetCaption(AddTrailingDelim(path));
  LoadSettings(Label1.Caption());
  SaveSettings(Label1.Caption());
  FitWindow();
}

void TForm1::popEClick(void*) {
  const std::string destination = Label1.Caption();
  const std::string source = Caption();
  Label1.SetCaption(source);
  SetCaption(destination);
  LoadSettings(Label1.Caption());
  SaveSettings(Label1.Caption());
  FitWindow();
}

void TForm1::popLClick(void*) {
  ColorDialog1.Color = Label1.Color();
  if (!ColorDialog1.Execute(hwnd_)) return;
  Label1.SetColor(ColorDialog1.Color);
  SaveSettings(Label1.Caption());
}

void TForm1::popOClick(void*) {
  FontDialog1.Font = Label1.Font();
  if (!FontDialog1.Execute(hwnd_)) return;
  Label1.SetFont(FontDialog1.Font);
  FitWindow();
  SaveSettings(Label1.Caption());
}

void TForm1::popWClick(void*) {
  const TColor textColor = Label1.Font().Color;
  TFont font = Label1.Font();
  font.Color = Label1.Color();
  Label1.SetFont(font);
  Label1.SetColor(textColor);
  SetColor(Label1.Color());
  SaveSettings(Label1.Caption());
}

void TForm1::popAClick(void*) { SaveSettings("Standard"); }

void TForm1::popNClick(void*) { Ui().StartProgram(hwnd_, "Open", ParamStr(0), "", "", SW_SHOW); }

void TForm1::popVClick(void*) {
  Ui().ShowMessageBox(nullptr, "PathLeap ver.1.0 Copyright (C) 2026 PathLeap developers",
                  Application.Title(), MB_OK | MB_TASKMODAL | MB_SETFOREGROUND);
}

void TForm1::popXClick(void*) { Close(); }

std::string TForm1::PickFolder(const std::string& kind) {
  IMalloc* malloc = nullptr;
  if (FAILED(SHGetMalloc(&malloc)) || !malloc) return std::string();
  std::string result;
  auto* buffer = static_cast<char*>(malloc->Alloc(MAX_PATH));
  if (buffer) {
    PIDLIST_ABSOLUTE desktop = nullptr;
    if (SUCCEEDED(SHGetSpecialFolderLocation(hwnd_, CSIDL_DESKTOP, &desktop))) {
      const std::string title = kind == Ansi("移動元")
                                    ? Ansi("移動元フォルダを指定して下さい。")
                                    : Ansi("移動先フォルダを指定して下さい。");
      BROWSEINFOA info{};
      info.hwndOwner = hwnd_;
      info.pidlRoot = desktop;
      info.pszDisplayName = buffer;
      info.lpszTitle = title.c_str();
      info.ulFlags = 0;
      if (PIDLIST_ABSOLUTE chosen = Ui().BrowseFolder(info)) {
        if (SHGetPathFromIDListA(chosen, buffer)) result = buffer;
        malloc->Free(chosen);
      }
      malloc->Free(desktop);
    }
    malloc->Free(buffer);
  }
  malloc->Release();
  return result;
}

}  // namespace pl
