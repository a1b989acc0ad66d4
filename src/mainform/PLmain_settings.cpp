// The look and position of the window, remembered per destination folder.
#include "common/pathrules.h"
#include "mainform/PLmain.h"
#include "platform/args.h"
#include "platform/text.h"

namespace pl {

std::unique_ptr<TIniFile> SettingsFile;

std::string SettingsFileName() { return ChangeFileExt(ParamStr(0), ".ini", SystemLeadBytes()); }

namespace {

const char kStandard[] = "Standard";

}  // namespace

SettingsScope::SettingsScope() { SettingsFile = std::make_unique<TIniFile>(SettingsFileName()); }
SettingsScope::~SettingsScope() { SettingsFile.reset(); }

void TForm1::LoadSettings(const std::string& section) {
  {
    SettingsScope scope;
    TIniFile& ini = scope.ini();
    auto readInt = [&](const char* key, int32_t fallback) {
      return ini.ReadInteger(section, key, ini.ReadInteger(kStandard, key, fallback));
    };
    auto readBool = [&](const char* key, bool fallback) {
      return ini.ReadBool(section, key, ini.ReadBool(kStandard, key, fallback));
    };
    SetTop(readInt("Top", Top()));
    SetLeft(readInt("Left", Left()));
    TFont font = Label1.Font();
    font.SetName(ini.ReadString(section, "Name", ini.ReadString(kStandard, "Name", Font.Name)));
    font.SetSize(readInt("Size", Font.Size()));
    font.Color = readInt("Color", Font.Color);
    int32_t standardStyle = ini.ReadInteger(kStandard, "Style", Font.Style) & 0xFF;
    font.Style = ini.ReadInteger(section, "Style", standardStyle) & 0xFF & 0x0F;
    Label1.SetFont(font);
    Label1.SetColor(readInt("LabelColor", Label1.Color()));
    StatusBar1.SetVisible(readBool("StatusBar", true));
    popS->Checked = StatusBar1.Visible();
    bool border = readBool("Border", true);
    SetBorderStyle(border ? bsSingle : bsNone);
    popB->Checked = border;
  }
  SetColor(Label1.Color());
}

void TForm1::SaveSettings(const std::string& section) {
  {
    SettingsScope scope;
    TIniFile& ini = scope.ini();
    auto saveInt = [&](const char* key, int32_t current) {
      if (ini.ReadInteger(section, key, -1) != current) ini.WriteInteger(section, key, current);
    };
    saveInt("Top", Top());
    saveInt("Left", Left());
    if (ini.ReadString(section, "Name", "") != Label1.Font().Name)
      ini.WriteString(section, "Name", Label1.Font().Name);
    saveInt("Size", Label1.Font().Size());
    saveInt("Color", Label1.Font().Color);
    if ((ini.ReadInteger(section, "Style", 9) & 0xFF) != Label1.Font().Style)
      ini.WriteInteger(section, "Style", Label1.Font().Style);
    saveInt("LabelColor", Label1.Color());
    const bool statusBar = StatusBar1.Visible();
    if (ini.ReadBool(section, "StatusBar", !statusBar) != statusBar)
      ini.WriteBool(section, "StatusBar", statusBar);
    popS->Checked = statusBar;
    const bool single = BorderStyle() == bsSingle;
    const bool holdsTrue = ini.ReadBool(section, "Border", false);
    const bool holdsFalse = !ini.ReadBool(section, "Border", true);
    if (!((holdsTrue && single) || (holdsFalse && !single))) ini.WriteBool(section, "Border", single);
  }
  SetColor(Label1.Color());
}

}  // namespace pl
