// The look and position of the window, remembered per destination folder.
#include "mainform/PLmain.h"
#include "common/MyCommon.h"
#include "platform/args.h"
#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "platform/text.h"
#include "rules/intread.h"
#include "rules/pathrules.h"

namespace pl {

std::unique_ptr<TIniFile> SettingsFile;

namespace {

// The file beside the program can be written, or the folder there takes new files. The
// file is asked first: it is there on every start but the first.
bool CanWriteBeside(const std::wstring& file) {
  FileHandle h(CreateFileW(LongPath(file).c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h) return true;
  FileHandle probe(CreateFileW(LongPath(ExtractFilePath(file) + L"PathLeap.probe").c_str(),
                               GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  return static_cast<bool>(probe);
}

// The user's own settings folder, made when first needed, with the file beside the
// program as its starting point; empty where there is none.
std::wstring UserSettingsFile(const std::wstring& beside) {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", buf, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  const std::wstring folder = AddTrailingDelim(std::wstring(buf, n)) + L"PathLeap\\";
  const std::wstring file = folder + L"PathLeap.ini";
  if (!FileExists(file)) {
    EnsureFolder(folder);
    if (FileExists(beside)) CopyFileW(LongPath(beside).c_str(), LongPath(file).c_str(), TRUE);
  }
  return file;
}

}  // namespace

// Beside the program, as it has always been, where that can be written; otherwise (a
// program folder such as Program Files) in the user's own settings folder.
std::wstring SettingsFileName() {
  static std::wstring program, chosen;  // asked once per program path
  const std::wstring self = ParamStr(0);
  if (self == program && !chosen.empty()) return chosen;
  const std::wstring beside = ChangeFileExt(self, L".ini");
  chosen = beside;
  if (!CanWriteBeside(beside)) {
    const std::wstring user = UserSettingsFile(beside);
    if (!user.empty()) chosen = user;
  }
  program = self;
  return chosen;
}

namespace {

const char kStandard[] = "Standard";

// The section of a destination: its path in the file's code page. A path the code page
// cannot spell exactly has none: a look-alike name could be another folder's section.
bool SectionName(const std::wstring& section, std::string& name) {
  return ToAnsiExact(section, name);
}

}  // namespace

SettingsScope::SettingsScope() : nested_(SettingsFile != nullptr) {
  if (!nested_) SettingsFile = std::make_unique<TIniFile>(SettingsFileName());
}
SettingsScope::~SettingsScope() {
  if (!nested_) SettingsFile.reset();
}

void TForm1::LoadSettings(const std::wstring& destination) {
  {
    SettingsScope scope;
    TIniFile& ini = scope.ini();
    std::string section;
    const bool own = SectionName(destination, section);
    // The destination's own value where it holds one, else the standard one, else the
    // fallback. The standard section is read only where it is needed.
    auto ownText = [&](const char* key) {
      return own ? ini.Find(section, key) : std::nullopt;
    };
    auto ownNumber = [&](const char* key) {
      const std::optional<std::string> text = ownText(key);
      return text ? ReadIntegerValue(*text) : std::nullopt;
    };
    auto readInt = [&](const char* key, int32_t fallback) {
      const std::optional<int32_t> mine = ownNumber(key);
      return mine ? *mine : ini.ReadInteger(kStandard, key, fallback);
    };
    auto readBool = [&](const char* key, bool fallback) {
      return readInt(key, fallback ? 1 : 0) != 0;
    };
    auto readString = [&](const char* key, const std::string& fallback) {
      const std::optional<std::string> mine = ownText(key);
      return mine ? *mine : ini.ReadString(kStandard, key, fallback);
    };
    const int32_t top = readInt("Top", Top());
    SetPosition(readInt("Left", Left()), top);
    TFont font = Label1.Font();
    std::string ownFace;
    const std::string face = ToAnsiExact(Font.Name, ownFace) ? ownFace : std::string();
    font.SetAnsiName(readString("Name", face));
    font.SetSize(readInt("Size", Font.Size()));
    font.Color = readInt("Color", Font.Color);
    const std::optional<int32_t> ownStyle = ownNumber("Style");
    font.Style = (ownStyle ? *ownStyle : ini.ReadInteger(kStandard, "Style", Font.Style) & 0xFF) &
                 0x0F;
    Label1.SetFont(font);
    Label1.SetColor(readInt("LabelColor", Label1.Color()));
    StatusBar1.SetVisible(readBool("StatusBar", true));
    popS->Checked = StatusBar1.Visible();
    const bool border = readBool("Border", true);
    SetBorderStyle(border ? bsSingle : bsNone);
    popB->Checked = border;
    KeepOnScreen();
  }
  SetColor(Label1.Color());
}

void TForm1::SaveSettings(const std::wstring& destination) {
  {
    SettingsScope scope;
    TIniFile& ini = scope.ini();
    std::string section;
    const bool own = SectionName(destination, section);
    auto saveInt = [&](const char* key, int32_t current) {
      if (ini.ReadInteger(section, key, -1) != current) ini.WriteInteger(section, key, current);
    };
    if (own) {
      saveInt("Top", Top());
      saveInt("Left", Left());
      // A face the code page cannot spell exactly is never stored: its key keeps what it had.
      std::string name;
      if (ToAnsiExact(Label1.Font().Name, name) && ini.ReadString(section, "Name", "") != name)
        ini.WriteString(section, "Name", name);
      saveInt("Size", Label1.Font().Size());
      saveInt("Color", Label1.Font().Color);
      if ((ini.ReadInteger(section, "Style", 9) & 0xFF) != Label1.Font().Style)
        ini.WriteInteger(section, "Style", Label1.Font().Style);
      saveInt("LabelColor", Label1.Color());
      const bool statusBar = StatusBar1.Visible();
      if (ini.ReadBool(section, "StatusBar", !statusBar) != statusBar)
        ini.WriteBool(section, "StatusBar", statusBar);
    }
    popS->Checked = StatusBar1.Visible();
    if (own) {
      const bool single = BorderStyle() == bsSingle;
      const bool holdsTrue = ini.ReadBool(section, "Border", false);
      const bool holdsFalse = !ini.ReadBool(section, "Border", true);
      if (!((holdsTrue && single) || (holdsFalse && !single)))
        ini.WriteBool(section, "Border", single);
    }
  }
  SetColor(Label1.Color());
}

}  // namespace pl
