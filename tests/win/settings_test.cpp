// The settings file: real INI files next to a program path in a temporary folder.
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::TempDir;
using plt::U8;

class SettingsTest : public plt::FolderFormTest {
 protected:
  std::wstring Dst() const { return dst.Path(); }
};

TEST_F(SettingsTest, FirstStartWritesTheNineKeys) {
  Start(Args());
  const std::pair<const char*, std::string> expected[] = {
      {"Top", "137"},          {"Left", "190"},      {"Name", U8("ＭＳ Ｐゴシック")},
      {"Size", "9"},           {"Color", "-16777208"}, {"Style", "0"},
      {"LabelColor", "-16777201"}, {"StatusBar", "1"}, {"Border", "1"}};
  for (const auto& e : expected) EXPECT_EQ(e.second, IniValue(Dst(), e.first)) << e.first;
  EXPECT_EQ("<absent>", IniValue(L"Standard", "Top"));
  EXPECT_EQ(plt::IsFile(IniPath()), true);
}

TEST_F(SettingsTest, SectionWinsOverStandardWinsOverFallback) {
  Put(L"Standard", "Top", "300");
  Put(L"Standard", "Left", "50");
  Put(L"Standard", "Size", "12");
  Put(L"Standard", "StatusBar", "0");
  Put(Dst(), "Top", "400");
  Put(Dst(), "Border", "0");
  Start(Args());
  EXPECT_EQ(400, form->Top());
  EXPECT_EQ(50, form->Left());
  EXPECT_EQ(12, form->Label1.Font().Size());
  EXPECT_FALSE(form->StatusBar1.Visible());
  EXPECT_FALSE(form->popS->Checked);
  EXPECT_EQ(bsNone, form->BorderStyle());
  EXPECT_FALSE(form->popB->Checked);
  // The start-up save copied the inherited values into the destination's own section.
  EXPECT_EQ("50", IniValue(Dst(), "Left"));
  EXPECT_EQ("0", IniValue(Dst(), "StatusBar"));
}

TEST_F(SettingsTest, IntegerReadings) {
  Start(Args());
  struct Case {
    const char* text;
    int expectedTop;  // 0: the fallback, the current top edge
  } cases[] = {{"0x10", 16}, {"$10", 16}, {"0X20", 32}, {"-5", -5}, {"12px", 0}, {"abc", 0},
               {"", 0},      {"$", 0},    {"99999999999", 0}};
  for (const auto& c : cases) {
    form->SetTop(222);
    Put(Dst(), "Top", c.text);
    form->LoadSettings(Dst());
    EXPECT_EQ(c.expectedTop ? c.expectedTop : 222, form->Top()) << c.text;
  }
  Put(Dst(), "Color", "$FF00000F");
  Put(Dst(), "Style", "265");
  form->LoadSettings(Dst());
  EXPECT_EQ(-16777201, form->Label1.Font().Color);
  EXPECT_EQ(fsBold | fsStrikeOut, form->Label1.Font().Style);
  form->SaveSettings(Dst());
  EXPECT_EQ("265", IniValue(Dst(), "Style"));  // its low 8 bits already say 9
  // Unreadable booleans count as absent: the load falls back, the save rewrites them.
  Put(Dst(), "Border", "abc");
  Put(Dst(), "StatusBar", "abc");
  form->LoadSettings(Dst());
  EXPECT_EQ(bsSingle, form->BorderStyle());
  EXPECT_TRUE(form->StatusBar1.Visible());
  form->SaveSettings(Dst());
  EXPECT_EQ("1", IniValue(Dst(), "Border"));
  EXPECT_EQ("1", IniValue(Dst(), "StatusBar"));
}

// The destination's own value counts where it is a number; where it is not, the standard
// section's value does, and only then the fallback.
TEST_F(SettingsTest, UnreadableOwnValueFallsBackToTheStandardOne) {
  Put(L"Standard", "Top", "333");
  Put(L"Standard", "Style", "258");  // its low 8 bits count: 2, italic
  Put(L"Standard", "StatusBar", "0");
  Put(Dst(), "Top", "abc");
  Put(Dst(), "Style", "x");
  Put(Dst(), "StatusBar", "");
  Start(Args());
  EXPECT_EQ(333, form->Top());
  EXPECT_EQ(fsItalic, form->Label1.Font().Style);
  EXPECT_FALSE(form->StatusBar1.Visible());
}

// A settings object tells a missing key from an empty one, and reads a key again once it
// has written it.
TEST_F(SettingsTest, SettingsFileTellsMissingFromEmptyAndRereadsAfterAWrite) {
  Put(L"S", "empty", "");
  Put(L"S", "word", "value");
  TIniFile ini(IniPath());
  EXPECT_FALSE(ini.Find("S", "missing").has_value());
  EXPECT_EQ(std::optional<std::string>(""), ini.Find("S", "empty"));
  EXPECT_EQ(std::optional<std::string>("value"), ini.Find("S", "word"));
  EXPECT_EQ("fallback", ini.ReadString("S", "missing", "fallback"));
  EXPECT_EQ("", ini.ReadString("S", "empty", "fallback"));
  ini.WriteString("S", "word", "new");
  ini.WriteString("S", "missing", "now here");
  EXPECT_EQ(std::optional<std::string>("new"), ini.Find("S", "word"));
  EXPECT_EQ(std::optional<std::string>("now here"), ini.Find("S", "missing"));
}

// The settings object reads a section whole; every key must read as the profile functions
// read it alone: any case, blanks around "=", quotes, a line without "=", repeated keys.
TEST_F(SettingsTest, KeysReadAsTheProfileFunctionsReadThemOneByOne) {
  const std::string files[] = {
      "[S]\r\nTop=1\r\nleft = 2 \r\nNAME=\t" + U8("ＭＳ ゴシック") + "\r\nSize=\r\n",
      "[S]\r\nTop=1\r\nName=\"Arial\"\r\n",
      "[S]\r\nTop=1\r\nLeft\r\nSize=4\r\n",
      "[S]\r\n;Top=9\r\nTop=1\r\ntop=2\r\nColor='x'\r\n",
      "[T]\r\nTop=1\r\n",
      "[S]\r\nName=" + std::string(3000, 'n') + "\r\nTop=5\r\n",
  };
  const char* keys[] = {"Top", "Left", "Name", "Size", "Color", "Style"};
  for (const std::string& text : files) {
    SCOPED_TRACE(text.substr(0, 60));
    ASSERT_TRUE(plt::WriteFileData(IniPath(), text));
    TIniFile ini(IniPath());
    for (const char* key : keys) {
      char buf[2048];
      const DWORD n = GetPrivateProfileStringA("S", key, "\x01", buf, sizeof buf,
                                               plt::Narrow(IniPath()).c_str());
      const std::optional<std::string> alone =
          n == 1 && buf[0] == '\x01' ? std::nullopt : std::optional<std::string>(buf);
      EXPECT_EQ(alone, ini.Find("S", key)) << key;
    }
  }
}

TEST_F(SettingsTest, ValuesEqualToTheComparisonDefaultAreNotWritten) {
  Start(Args());
  WritePrivateProfileStringA(plt::Narrow(Dst()).c_str(), nullptr, nullptr,
                             plt::Narrow(IniPath()).c_str());
  TFont f = form->Label1.Font();
  f.Style = fsBold | fsStrikeOut;
  form->Label1.SetFont(f);
  form->SetTop(-1);
  form->SaveSettings(Dst());
  EXPECT_EQ("<absent>", IniValue(Dst(), "Style"));
  EXPECT_EQ("<absent>", IniValue(Dst(), "Top"));
  EXPECT_EQ("190", IniValue(Dst(), "Left"));
}

TEST_F(SettingsTest, NameDifferingInCaseIsRewrittenAndEmptyNameKeepsTheFont) {
  Start(Args());
  Put(Dst(), "Name", "arial");
  form->LoadSettings(Dst());
  TFont f = form->Label1.Font();
  f.Name = L"Arial";
  form->Label1.SetFont(f);
  form->SaveSettings(Dst());
  EXPECT_EQ("Arial", IniValue(Dst(), "Name"));
  WritePrivateProfileStringA(plt::Narrow(Dst()).c_str(), "Name", nullptr,
                             plt::Narrow(IniPath()).c_str());
  Put(L"Standard", "Name", "");
  form->LoadSettings(Dst());
  EXPECT_EQ(L"Arial", form->Label1.Font().Name);
}

TEST_F(SettingsTest, CaseOfTheDestinationDoesNotMatter) {
  std::wstring upper = Dst();
  CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
  Put(upper, "Top", "333");
  Start(Args());
  EXPECT_EQ(333, form->Top());
}

// Only differing keys are written, so a file that cannot be written causes no error while
// nothing differs.
TEST_F(SettingsTest, SaveWithNothingDifferentWritesNothing) {
  Start(Args());
  const std::string before = plt::ReadFile(IniPath());
  {
    // A time long past: a write now would change it, however coarse the clock.
    HANDLE h = CreateFileW(IniPath().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    FILETIME old{0xC89DC000u, 0x01C07385u};  // 2001-01-01
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
    CloseHandle(h);
  }
  SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_READONLY);
  FILETIME t1{}, t2{};
  WIN32_FILE_ATTRIBUTE_DATA a;
  GetFileAttributesExW(IniPath().c_str(), GetFileExInfoStandard, &a);
  t1 = a.ftLastWriteTime;
  EXPECT_NO_THROW(form->SaveSettings(Dst()));
  GetFileAttributesExW(IniPath().c_str(), GetFileExInfoStandard, &a);
  t2 = a.ftLastWriteTime;
  EXPECT_EQ(0, CompareFileTime(&t1, &t2));
  EXPECT_EQ(before, plt::ReadFile(IniPath()));
  SetFileAttributesW(IniPath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A settings file that cannot be written (here a folder stands in its place): the first
// differing key raises the error with the file's path, and the save stops there.
TEST_F(SettingsTest, WriteFailureShowsThePathAndStopsTheSave) {
  Start(Args());
  DeleteFileW(IniPath().c_str());
  CreateDirectoryW(IniPath().c_str(), nullptr);
  form->FormColorNotice();
  const TColor notice = form->Color();
  ui.colorAnswers.push_back(RGB(1, 2, 3));
  SendMessageW(form->Handle(), WM_COMMAND, form->popL->Command, 0);
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(IniPath() + L" に書き込めません.", ui.boxes[0].text);
  EXPECT_EQ(L"PathLeap", ui.boxes[0].caption);
  EXPECT_EQ(notice, form->Color());  // the failed save did not repaint the background
  EXPECT_EQ(RGB(1, 2, 3), static_cast<COLORREF>(form->Label1.Color()));
  RemoveDirectoryW(IniPath().c_str());
}

TEST_F(SettingsTest, GarbageNeverStopsTheStart) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  garbage += "\r\n[" + plt::Narrow(Dst()) + "]\r\nTop=99999999999999999999\r\nLeft=-\r\nSize=\x01\x02\r\n";
  garbage += "Name=" + std::string(3000, 'A') + "\r\nLabelColor=$FFFFFFFFF\r\nStyle=x\r\n";
  HANDLE h = CreateFileW(IniPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, garbage.data(), static_cast<DWORD>(garbage.size()), &n, nullptr);
  CloseHandle(h);
  Start(Args());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(137, form->Top());
  EXPECT_EQ(190, form->Left());
  EXPECT_EQ(9, form->Label1.Font().Size());
  EXPECT_EQ(std::wstring(31, L'A'), form->Label1.Font().Name);  // a face name holds 31 bytes
  EXPECT_EQ(std::string(31, 'A'), IniValue(Dst(), "Name"));
  EXPECT_EQ(clBtnFace, form->Label1.Color());
}

// A save that fails at start-up shows its error; the window is then not fitted, and the
// program goes on.
TEST_F(SettingsTest, UnwritableSettingsAtStartShowTheErrorAndStartGoesOn) {
  CreateDirectoryW(IniPath().c_str(), nullptr);
  Start(Args());
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(IniPath() + L" に書き込めません.", ui.boxes[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONSTOP), ui.boxes[0].flags);
  EXPECT_EQ(dst.Path(), form->Label1.Caption());
  EXPECT_EQ(275, form->ClientHeight());  // the design height: FitWindow did not run
  src.Write(L"a.txt", "a");
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ("a", plt::ReadFile(dst / L"a.txt"));
  RemoveDirectoryW(IniPath().c_str());
}

// A save that fails while the program ends (a quit message already waiting) shows the real
// error box, which stays up until OK is pressed; the quit then goes on.
TEST_F(SettingsTest, FailedSaveAtExitShowsABoxThatWaits) {
  static bool boxUp;
  static HWND box;
  boxUp = false;
  box = nullptr;
  Start(Args());
  form->popBClick(nullptr);  // the title-bar setting that would be lost
  DeleteFileW(IniPath().c_str());
  CreateDirectoryW(IniPath().c_str(), nullptr);
  SetUi(nullptr);
  // Looked for twice: once it is up, and again a while after (time passes on purpose: it
  // must not go by itself).
  plt::InModalLoop whileOpen(form->Handle(), [] {
    box = FindWindowW(L"#32770", L"PathLeap");
    SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id2, DWORD) {
      KillTimer(nullptr, id2);
      HWND still = FindWindowW(L"#32770", L"PathLeap");
      boxUp = still != nullptr && still == box && IsWindowVisible(still);
      if (still) PostMessageW(still, WM_COMMAND, IDOK, 0);
    });
  });
  PostQuitMessage(3);
  form->Destroy();
  SetUi(&ui);
  EXPECT_NE(nullptr, box);
  EXPECT_TRUE(boxUp);
  MSG quit;
  ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(3, static_cast<int>(quit.wParam));
  RemoveDirectoryW(IniPath().c_str());
}

// A program folder that cannot be written (as under Program Files): no box at start or
// exit, and the look is kept in the user's own settings folder, from the file beside the
// program as its starting point.
TEST_F(SettingsTest, ReadOnlyProgramFolderKeepsTheSettingsInTheUsersFolder) {
  wchar_t appData[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  const std::wstring userIni = std::wstring(appData) + L"\\PathLeap\\PathLeap.ini";
  DeleteFileW(userIni.c_str());
  Put(L"Standard", "Size", "11");  // the file beside the program, from before
  if (!plt::BindReadOnly(dir.Path())) GTEST_SKIP() << "mounting is not allowed here";
  Start(Args());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(userIni, SettingsFileName());
  EXPECT_EQ(11, form->Label1.Font().Size());  // read from the file beside the program
  const TColor back = form->Label1.Color();
  plt::PressKey(form->Handle(), 'W');  // swap the colours: saved at once
  const TColor swapped = form->Label1.Color();
  ASSERT_NE(back, swapped);
  Restart(Args());
  EXPECT_EQ(swapped, form->Label1.Color());
  form.reset();  // the exit saves once more
  EXPECT_TRUE(ui.boxes.empty());
  plt::Unmount(dir.Path());
  DeleteFileW(userIni.c_str());
  DeleteFileW((std::wstring(appData) + L"\\PathLeap\\PathLeap.log").c_str());
}
