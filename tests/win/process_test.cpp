// PathLeap.exe as its own process: started with switches, read back from its window.
#include "testbed.h"

using plt::TempDir;

namespace {

std::string ProgramUnderTest() {
  // The build passes the program's Linux path; Wine shows the Linux root as Z:.
  std::string p = plt::g_argv.size() > 1 ? plt::g_argv[1] : std::string();
  if (!p.empty() && p[0] == '/') {
    for (char& c : p)
      if (c == '/') c = '\\';
    p = "Z:" + p;
  }
  return p;
}

struct Seen {
  std::string title, label;
  RECT rect{};
  bool ownerHidden = false;
  std::string ownerTitle;
};

class Running {
 public:
  Running(const std::string& exe, const std::string& args, const std::string& cwd = "") {
    std::string line = "\"" + exe + "\" " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi_))
      return;
    for (int i = 0; i < 400 && !window_; ++i) {
      EnumWindows(&Running::Find, reinterpret_cast<LPARAM>(this));
      if (!window_) Sleep(50);
    }
    Sleep(200);
  }
  ~Running() {
    Close();
    if (pi_.hProcess) {
      TerminateProcess(pi_.hProcess, 1);
      CloseHandle(pi_.hProcess);
      CloseHandle(pi_.hThread);
    }
  }
  HWND Window() const { return window_; }
  Seen Read() const {
    Seen s;
    char buf[1024] = "";
    GetWindowTextA(window_, buf, sizeof buf);
    s.title = buf;
    HWND label = FindWindowExA(window_, nullptr, "TLabel", nullptr);
    buf[0] = '\0';
    SendMessageA(label, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    s.label = buf;
    GetWindowRect(window_, &s.rect);
    HWND owner = GetWindow(window_, GW_OWNER);
    s.ownerHidden = owner && !IsWindowVisible(owner);
    buf[0] = '\0';
    GetWindowTextA(owner, buf, sizeof buf);
    s.ownerTitle = buf;
    return s;
  }
  // True when the program ended by itself after the close.
  bool Close() {
    if (!window_ || !pi_.hProcess) return false;
    PostMessageA(window_, WM_CLOSE, 0, 0);
    window_ = nullptr;
    return WaitForSingleObject(pi_.hProcess, 15000) == WAIT_OBJECT_0;
  }

 private:
  static BOOL CALLBACK Find(HWND hwnd, LPARAM self) {
    auto* r = reinterpret_cast<Running*>(self);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char cls[64];
    GetClassNameA(hwnd, cls, sizeof cls);
    if (pid == r->pi_.dwProcessId && std::string(cls) == "TForm1" && IsWindowVisible(hwnd)) {
      r->window_ = hwnd;
      return FALSE;
    }
    return TRUE;
  }
  PROCESS_INFORMATION pi_{};
  HWND window_ = nullptr;
};

}  // namespace

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileA(ProgramUnderTest().c_str(), exe.c_str(), FALSE)) << ProgramUnderTest();
  }
  std::string Dir() const { return home.Path(); }
  TempDir home{"proc"};
  std::string exe = home / "PathLeap.exe";
  TempDir in{"in"}, out{"out"};
};

TEST_F(ProcessTest, FoldersFromTheSwitches) {
  in.MakeDir("My Data");
  out.MakeDir("rel");
  home.Write("afile.txt", "x");
  const std::string driveDefault = "C:\\", dirDefault = Dir();
  struct Case {
    std::string args, cwd, title, label;
  } cases[] = {
      {"/F" + in.Path() + "\\\\ /T" + out.Path(), "", in.Path(), out.Path()},
      {"-f" + in.Path() + " +T" + out.Path(), "", in.Path(), out.Path()},
      {"/F" + (in / "missing") + " /T" + (home / "afile.txt"), "", driveDefault, dirDefault},
      {"/F /T", "", driveDefault, dirDefault},
      {"", "", driveDefault, dirDefault},
      {"/Trel", out.Path(), driveDefault, "rel\\"},
      {"/F\"" + (in / "My Data") + "\" \"/T" + (in / "My Data\\") + "\"", "",
       in / "My Data\\", in / "My Data\\"},
      {"/F" + (in / "My Data\\"), "", driveDefault, dirDefault},  // cut at the blank
      {"/TC:", "", driveDefault, "C:\\"},
      {"/F\\", "", "\\", dirDefault},  // the root of the current drive
      {"/T" + (home / "missing") + " /T" + out.Path(), "", driveDefault, dirDefault},
  };
  for (const auto& c : cases) {
    Running p(exe, c.args, c.cwd);
    ASSERT_TRUE(p.Window()) << c.args;
    Seen s = p.Read();
    EXPECT_EQ(c.title, s.title) << c.args;
    EXPECT_EQ(c.label, s.label) << c.args;
    EXPECT_TRUE(s.ownerHidden);  // no taskbar button
    EXPECT_EQ("PathLeap", s.ownerTitle);
    EXPECT_TRUE(p.Close());
  }
}

TEST_F(ProcessTest, WindowComesBackWhereItWasLeft) {
  const std::string args = "/F" + in.Path() + " /T" + out.Path();
  {
    Running p(exe, args);
    ASSERT_TRUE(p.Window());
    SetWindowPos(p.Window(), nullptr, 412, 233, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(200);
    ASSERT_TRUE(p.Close());
  }
  char buf[64];
  GetPrivateProfileStringA(out.Path().c_str(), "Left", "", buf, sizeof buf,
                           (home / "PathLeap.ini").c_str());
  EXPECT_STREQ("412", buf);
  Running again(exe, args);
  ASSERT_TRUE(again.Window());
  Seen s = again.Read();
  EXPECT_EQ(412, s.rect.left);
  EXPECT_EQ(233, s.rect.top);
}

// The arguments a shortcut carries reopen the program on exactly its folders.
TEST_F(ProcessTest, ShortcutArgumentsRoundTrip) {
  in.MakeDir("Src Folder");
  out.MakeDir("Dest Folder");
  const std::string args =
      " /F\"" + (in / "Src Folder\\") + "\" /T\"" + (out / "Dest Folder\\") + "\"";
  Running p(exe, args);
  ASSERT_TRUE(p.Window());
  Seen s = p.Read();
  EXPECT_EQ(in / "Src Folder\\", s.title);
  EXPECT_EQ(out / "Dest Folder\\", s.label);
}

// Instances share the settings file key by key: after they all save at once, the file is
// readable and each key holds the value of one of them.
TEST_F(ProcessTest, InstancesSharingTheSettingsFile) {
  const std::string args = "/F" + in.Path() + " /T" + out.Path();
  std::vector<std::unique_ptr<Running>> runs;
  for (int i = 0; i < 3; ++i) {
    runs.push_back(std::make_unique<Running>(exe, args));
    ASSERT_TRUE(runs.back()->Window());
    SetWindowPos(runs.back()->Window(), nullptr, 100 + i * 100, 50 + i * 10, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Each has its own look: the status bar shown or hidden, the title bar the same.
    if (i == 1) PostMessageA(runs.back()->Window(), WM_COMMAND, 114, 0);  // popS, the 15th item
  }
  Sleep(300);
  for (auto& r : runs) PostMessageA(r->Window(), WM_CLOSE, 0, 0);
  runs.clear();
  const std::string ini = home / "PathLeap.ini";
  auto value = [&](const char* key) {
    char buf[256];
    GetPrivateProfileStringA(out.Path().c_str(), key, "<absent>", buf, sizeof buf, ini.c_str());
    return std::string(buf);
  };
  EXPECT_TRUE(value("Left") == "100" || value("Left") == "200" || value("Left") == "300")
      << value("Left");
  EXPECT_TRUE(value("Top") == "50" || value("Top") == "60" || value("Top") == "70") << value("Top");
  EXPECT_TRUE(value("StatusBar") == "0" || value("StatusBar") == "1");
  EXPECT_EQ("1", value("Border"));
  EXPECT_EQ("9", value("Size"));
}
