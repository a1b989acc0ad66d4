// PathLeap.exe as its own process: started with switches, read back from its window.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <algorithm>
#include <deque>
#include <set>

#include "platform/controls.h"
#include "platform/handles.h"
#include "platform/text.h"
#include "platform/window.h"
#include "testbed.h"

using plt::TempDir;

namespace {

std::wstring ProgramUnderTest() {
  // The build passes the program's Linux path; Wine shows the Linux root as Z:.
  std::wstring p = plt::g_argv.size() > 1 ? plt::g_argv[1] : std::wstring();
  if (!p.empty() && p[0] == L'/') {
    std::replace(p.begin(), p.end(), L'/', L'\\');
    p = L"Z:" + p;
  }
  return p;
}

struct Seen {
  std::wstring title, label;
  RECT rect{};
  bool ownerHidden = false;
  std::wstring ownerTitle;
};

class Running {
 public:
  Running(const std::wstring& exe, const std::wstring& args, const std::wstring& cwd = L"") {
    std::wstring line = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi_))
      return;
    // Idle first in its message loop, which it enters with its window shown.
    if (WaitForInputIdle(pi_.hProcess, 20000) == WAIT_TIMEOUT) return;
    EnumWindows(&Running::Find, reinterpret_cast<LPARAM>(this));
    // Under Wine a process asked about before it has set up its window system has no idle
    // state yet, and the wait ends at once (seen on a loaded machine); nothing tells of its
    // window then, so it is looked for every 50 ms while the process runs.
    for (int i = 0; i < 400 && !window_; ++i) {
      if (WaitForSingleObject(pi_.hProcess, 50) != WAIT_TIMEOUT) return;
      if (WaitForInputIdle(pi_.hProcess, 20000) == WAIT_TIMEOUT) return;
      EnumWindows(&Running::Find, reinterpret_cast<LPARAM>(this));
    }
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
    s.title = pl::WindowText(window_);
    HWND label = FindWindowExW(window_, nullptr, L"TLabel", nullptr);
    wchar_t buf[1024] = L"";
    SendMessageW(label, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf));
    s.label = buf;
    GetWindowRect(window_, &s.rect);
    HWND owner = GetWindow(window_, GW_OWNER);
    s.ownerHidden = owner && !IsWindowVisible(owner);
    s.ownerTitle = pl::WindowText(owner);
    return s;
  }
  // True when the program ended by itself after the close.
  bool Close() {
    if (!window_ || !pi_.hProcess) return false;
    PostMessageW(window_, WM_CLOSE, 0, 0);
    window_ = nullptr;
    return WaitForSingleObject(pi_.hProcess, 15000) == WAIT_OBJECT_0;
  }

 private:
  static BOOL CALLBACK Find(HWND hwnd, LPARAM self) {
    auto* r = reinterpret_cast<Running*>(self);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[64];
    GetClassNameW(hwnd, cls, 64);
    if (pid == r->pi_.dwProcessId && std::wstring(cls) == L"TForm1" && IsWindowVisible(hwnd)) {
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
    ASSERT_TRUE(CopyFileW(ProgramUnderTest().c_str(), exe.c_str(), FALSE))
        << pl::ToUtf8(ProgramUnderTest());
  }
  std::wstring Dir() const { return home.Path(); }
  std::string Ini(const std::wstring& section, const char* key) const {
    char buf[256];
    GetPrivateProfileStringA(plt::Narrow(section).c_str(), key, "<absent>", buf, sizeof buf,
                             plt::Narrow(home / L"PathLeap.ini").c_str());
    return buf;
  }
  TempDir home{L"proc"};
  std::wstring exe = home / L"PathLeap.exe";
  TempDir in{L"in"}, out{L"out"};
};

TEST_F(ProcessTest, FoldersFromTheSwitches) {
  in.MakeDir(L"My Data");
  in.MakeDir(L"한국 😀");
  out.MakeDir(L"rel");
  out.MakeDir(L"a¥b");
  home.Write(L"afile.txt", "x");
  const std::wstring driveDefault = L"C:\\", dirDefault = Dir();
  struct Case {
    std::wstring args, cwd, title, label;
  } cases[] = {
      {L"/F" + in.Path() + L"\\\\ /T" + out.Path(), L"", in.Path(), out.Path()},
      {L"-f" + in.Path() + L" +T" + out.Path(), L"", in.Path(), out.Path()},
      {L"/F" + (in / L"missing") + L" /T" + (home / L"afile.txt"), L"", driveDefault, dirDefault},
      {L"/F /T", L"", driveDefault, dirDefault},
      {L"", L"", driveDefault, dirDefault},
      {L"/Trel", out.Path(), driveDefault, L"rel\\"},
      {L"/F\"" + (in / L"My Data") + L"\" \"/T" + (in / L"My Data\\") + L"\"", L"",
       in / L"My Data\\", in / L"My Data\\"},
      {L"/F" + (in / L"My Data\\"), L"", driveDefault, dirDefault},  // cut at the blank
      {L"/TC:", L"", driveDefault, L"C:\\"},
      {L"/F\\", L"", L"\\", dirDefault},  // the root of the current drive
      {L"/T" + (home / L"missing") + L" /T" + out.Path(), L"", driveDefault, dirDefault},
      // Names no code page spells, and one that a best-fit mapping would turn into a path.
      {L"/F\"" + (in / L"한국 😀") + L"\" /T" + (out / L"a¥b"), L"", in / L"한국 😀\\",
       out / L"a¥b\\"},
  };
  for (const auto& c : cases) {
    Running p(exe, c.args, c.cwd);
    ASSERT_TRUE(p.Window()) << pl::ToUtf8(c.args);
    Seen s = p.Read();
    EXPECT_EQ(c.title, s.title) << pl::ToUtf8(c.args);
    EXPECT_EQ(c.label, s.label) << pl::ToUtf8(c.args);
    EXPECT_TRUE(s.ownerHidden);  // no taskbar button
    EXPECT_EQ(L"PathLeap", s.ownerTitle);
    EXPECT_TRUE(p.Close());
  }
}

TEST_F(ProcessTest, WindowComesBackWhereItWasLeft) {
  const std::wstring args = L"/F" + in.Path() + L" /T" + out.Path();
  {
    Running p(exe, args);
    ASSERT_TRUE(p.Window());
    // Done by the time it returns: the window's own thread moves it.
    SetWindowPos(p.Window(), nullptr, 412, 233, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(p.Close());
  }
  EXPECT_EQ("412", Ini(out.Path(), "Left"));
  Running again(exe, args);
  ASSERT_TRUE(again.Window());
  Seen s = again.Read();
  EXPECT_EQ(412, s.rect.left);
  EXPECT_EQ(233, s.rect.top);
}

// A position stored for a screen that is gone: the window opens on this one, whole.
TEST_F(ProcessTest, PositionOffEveryScreenGivesAVisibleWindow) {
  const std::string section = plt::Narrow(out.Path()), ini = plt::Narrow(home / L"PathLeap.ini");
  WritePrivateProfileStringA(section.c_str(), "Left", "1700", ini.c_str());
  WritePrivateProfileStringA(section.c_str(), "Top", "-5000", ini.c_str());
  WritePrivateProfileStringA(section.c_str(), "Size", "10000", ini.c_str());
  Running p(exe, L"/F" + in.Path() + L" /T" + out.Path());
  ASSERT_TRUE(p.Window());
  Seen s = p.Read();
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT seen;
  EXPECT_TRUE(IntersectRect(&seen, &s.rect, &work));
  EXPECT_GE(s.rect.left, work.left);
  EXPECT_GE(s.rect.top, work.top);
  EXPECT_TRUE(p.Close());
  EXPECT_EQ("10000", Ini(out.Path(), "Size"));  // reading lost nothing
}

// The arguments a shortcut carries reopen the program on exactly its folders.
TEST_F(ProcessTest, ShortcutArgumentsRoundTrip) {
  in.MakeDir(L"Src Folder");
  out.MakeDir(L"Dest 목표");
  const std::wstring args =
      L" /F\"" + (in / L"Src Folder\\") + L"\" /T\"" + (out / L"Dest 목표\\") + L"\"";
  Running p(exe, args);
  ASSERT_TRUE(p.Window());
  Seen s = p.Read();
  EXPECT_EQ(in / L"Src Folder\\", s.title);
  EXPECT_EQ(out / L"Dest 목표\\", s.label);
}

// Instances share the settings file: after they all save at once, the file is readable
// and each key holds the value of one of them.
TEST_F(ProcessTest, InstancesSharingTheSettingsFile) {
  const std::wstring args = L"/F" + in.Path() + L" /T" + out.Path();
  std::vector<std::unique_ptr<Running>> runs;
  for (int i = 0; i < 3; ++i) {
    runs.push_back(std::make_unique<Running>(exe, args));
    ASSERT_TRUE(runs.back()->Window());
    SetWindowPos(runs.back()->Window(), nullptr, 100 + i * 100, 50 + i * 10, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Each has its own look: the status bar shown or hidden, the title bar the same.
    const UINT popS = pl::kFirstMenuCommand + 14;  // the fifteenth item
    if (i == 1) PostMessageW(runs.back()->Window(), WM_COMMAND, popS, 0);
  }
  // Each closes after its command: they are handled in the order they were posted.
  for (auto& r : runs) PostMessageW(r->Window(), WM_CLOSE, 0, 0);
  runs.clear();
  auto value = [&](const char* key) { return Ini(out.Path(), key); };
  EXPECT_TRUE(value("Left") == "100" || value("Left") == "200" || value("Left") == "300")
      << value("Left");
  EXPECT_TRUE(value("Top") == "50" || value("Top") == "60" || value("Top") == "70") << value("Top");
  EXPECT_TRUE(value("StatusBar") == "0" || value("StatusBar") == "1");
  EXPECT_EQ("1", value("Border"));
  EXPECT_EQ("9", value("Size"));
}

// The icon has an image for every size the shell shows: small and large icons at every
// screen density, and the 256-pixel tile.
TEST(ProgramFile, IconCarriesEverySize) {
  HMODULE exe = LoadLibraryExW(ProgramUnderTest().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, exe);
  HRSRC group = FindResourceW(exe, MAKEINTRESOURCEW(1), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON));
  ASSERT_NE(nullptr, group);
  const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(exe, group)));
  ASSERT_NE(nullptr, dir);
  // A group: a 6-byte header with the count, then 14-byte entries starting with the width
  // (0 for 256).
  const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
  std::vector<int> widths;
  for (WORD i = 0; i < count; ++i) widths.push_back(dir[6 + 14 * i] == 0 ? 256 : dir[6 + 14 * i]);
  std::sort(widths.begin(), widths.end());
  EXPECT_EQ((std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}), widths);
  // Real transparency, as the system reads the small and the large image: see-through and
  // solid pixels in their alpha.
  for (const int side : {16, 32}) {
    HICON icon = static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
    ASSERT_NE(nullptr, icon) << side;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAPINFO bits{};
    bits.bmiHeader = {sizeof bits.bmiHeader, side, -side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<BYTE> pixels(static_cast<size_t>(side) * side * 4);
    HDC screen = GetDC(nullptr);
    const int rows = info.hbmColor ? GetDIBits(screen, info.hbmColor, 0, side, pixels.data(), &bits,
                                               DIB_RGB_COLORS)
                                   : 0;
    ReleaseDC(nullptr, screen);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    ASSERT_EQ(side, rows);
    int clear = 0, solid = 0;
    for (int p = 0; p < side * side; ++p) {
      clear += pixels[4 * p + 3] == 0;
      solid += pixels[4 * p + 3] == 255;
    }
    EXPECT_GT(clear, 0) << side;
    EXPECT_GT(solid, 0) << side;
  }
  HICON large = static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, 256, 256, 0));
  EXPECT_NE(nullptr, large);
  if (large) DestroyIcon(large);
  FreeLibrary(exe);
}

// Window classes get the program's icon in both sizes, each at the system's size for it.
TEST(ProgramFile, ClassIconsComeInBothSizes) {
  HMODULE exe = LoadLibraryExW(ProgramUnderTest().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, exe);
  WNDCLASSEXW wc{};
  wc.hInstance = exe;
  pl::SetProgramIcons(wc);
  const struct {
    HICON icon;
    int width;
  } sizes[] = {{wc.hIcon, GetSystemMetrics(SM_CXICON)}, {wc.hIconSm, GetSystemMetrics(SM_CXSMICON)}};
  for (const auto& size : sizes) {
    ASSERT_NE(nullptr, size.icon);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(size.icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(size.width, bitmap.bmWidth);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
  }
  FreeLibrary(exe);
}

// The version resource says who made the program and what it does, not just its name.
TEST(ProgramFile, VersionResourceSaysWhatAndWhose) {
  HMODULE exe = LoadLibraryExW(ProgramUnderTest().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, exe);
  HRSRC info = FindResourceW(exe, MAKEINTRESOURCEW(VS_VERSION_INFO), reinterpret_cast<LPCWSTR>(RT_VERSION));
  ASSERT_NE(nullptr, info);
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(exe, info)));
  const DWORD size = SizeofResource(exe, info);
  // The values are UTF-16 after their keys; the resource is searched as it stands.
  const std::wstring text(reinterpret_cast<const wchar_t*>(data), size / sizeof(wchar_t));
  auto value = [&](const std::wstring& key) {
    size_t at = text.find(key + L'\0');
    if (at == std::wstring::npos) return std::wstring();
    at += key.size() + 1;
    while (at < text.size() && text[at] == L'\0') ++at;
    return std::wstring(text.c_str() + at);
  };
  EXPECT_EQ(L"PathLeap developers", value(L"CompanyName"));
  EXPECT_NE(std::wstring::npos, value(L"LegalCopyright").find(L"Copyright"));
  const std::wstring description = value(L"FileDescription");
  EXPECT_NE(L"PathLeap", description);
  EXPECT_NE(std::wstring::npos, description.find(L"moves dropped files"));
  FreeLibrary(exe);
}

namespace {

// Windows that other processes make, as Wine 8 tells of them to this thread while it handles
// messages (that one is made, not that one is shown). The processes whose windows were taken
// are ended with it if they still run, so that none outlives the test.
class WindowEvents {
 public:
  WindowEvents() {
    self_ = this;
    hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, &Made, 0, 0,
                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  }
  ~WindowEvents() {
    if (hook_) UnhookWinEvent(hook_);
    self_ = nullptr;
    for (DWORD pid : owners_) {
      HANDLE p = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
      if (p) TerminateProcess(p, 1);
      if (p) CloseHandle(p);
    }
  }
  bool Hooked() const { return hook_ != nullptr; }
  // The first window of a class made and not taken yet; null after twenty seconds.
  HWND NextMade(const std::wstring& windowClass) {
    HWND found = nullptr;
    plt::PumpUntil(
        [&] {
          const auto it = std::find_if(made_.begin(), made_.end(), [&](HWND w) {
            wchar_t cls[64] = L"";
            GetClassNameW(w, cls, 64);
            return windowClass == cls;
          });
          if (it == made_.end()) return false;
          found = *it;
          made_.erase(it);
          return true;
        },
        20000);
    DWORD pid = 0;
    if (found && GetWindowThreadProcessId(found, &pid)) owners_.insert(pid);
    return found;
  }

 private:
  static void CALLBACK Made(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                            DWORD) {
    if (self_ && hwnd && object == OBJID_WINDOW && child == CHILDID_SELF)
      self_->made_.push_back(hwnd);
  }
  static WindowEvents* self_;
  HWINEVENTHOOK hook_ = nullptr;
  std::deque<HWND> made_;
  std::set<DWORD> owners_;
};
WindowEvents* WindowEvents::self_ = nullptr;

// The text of the program's next error box, closed after reading; empty when no box came.
std::wstring ReadErrorBox(WindowEvents& events) {
  for (HWND box; (box = events.NextMade(L"#32770"));) {
    // Answered once the box waits in its own loop, its texts set.
    DWORD_PTR answer;
    if (!SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer) ||
        pl::WindowText(box) != L"PathLeap")
      continue;
    wchar_t text[2048] = L"";
    GetDlgItemTextW(box, 0xFFFF, text, 2048);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return text;
  }
  return std::wstring();
}

// The program started under Wine from the Linux side with another locale (Wine takes the
// user's language and code page from LC_ALL when it starts). A new start of Wine, not a
// child of this process: the server socket is not handed down. Wine gives no handle for a
// Linux program, so the program is found by its window.
void StartWithLocale(const std::wstring& exe, const std::wstring& args, const char* locale) {
  std::wstring line = L"/usr/bin/env -u WINESERVERSOCKET -u WINELOADERNOEXEC LC_ALL=" +
                      pl::FromUtf8(locale) + L" /usr/lib/wine/wine64 \"" + exe + L"\" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(L"Z:\\usr\\bin\\env", &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

// The program's main window once it shows, whichever process shows it, and that process
// (opened to wait for its end).
struct Shown {
  HWND window = nullptr;
  pl::KernelHandle process;
};
Shown FindForm(WindowEvents& events) {
  Shown shown;
  HWND w = events.NextMade(L"TForm1");
  DWORD pid = 0;
  if (!w || !GetWindowThreadProcessId(w, &pid)) return shown;
  shown.process.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  // Shown before its loop is first idle; a process idle once already (under a box) tells
  // no more, and Wine 8 tells of no window being shown: then looked at every 50 ms.
  if (shown.process) WaitForInputIdle(shown.process.get(), 20000);
  for (int i = 0; i < 400 && !IsWindowVisible(w); ++i) Sleep(50);
  if (IsWindowVisible(w)) shown.window = w;
  return shown;
}

}  // namespace

// On an English system (code page 1252): the texts are English, and the first start
// stores a face the code page spells, never a mangled Japanese one.
TEST_F(ProcessTest, EnglishSystemGetsEnglishTextsAndAFaceItCanSpell) {
  WindowEvents events;
  ASSERT_TRUE(events.Hooked());
  StartWithLocale(exe, L"/F" + in.Path() + L" /T" + out.Path(), "en_US.UTF-8");
  Shown first = FindForm(events);
  HWND window = first.window;
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(first.process);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first.process.get(), 5000));
  EXPECT_FALSE(IsWindow(window));
  const std::string face = Ini(out.Path(), "Name");
  EXPECT_NE("<absent>", face);
  EXPECT_EQ(std::string::npos, face.find('?')) << face;
  EXPECT_TRUE(std::all_of(face.begin(), face.end(), [](char c) { return c >= ' ' && c < 127; }))
      << face;
  // A settings file that cannot be written: the box says so in English.
  const std::wstring ini = home / L"PathLeap.ini";
  ASSERT_TRUE(DeleteFileW(ini.c_str()));
  ASSERT_TRUE(CreateDirectoryW(ini.c_str(), nullptr));
  StartWithLocale(exe, L"", "en_US.UTF-8");
  EXPECT_EQ(ini + L" cannot be written.", ReadErrorBox(events));
  Shown second = FindForm(events);
  HWND w = second.window;
  ASSERT_NE(nullptr, w);
  ASSERT_TRUE(second.process);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(ini + L" cannot be written.", ReadErrorBox(events));  // the save at exit
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(second.process.get(), 5000));
  EXPECT_FALSE(IsWindow(w));
  RemoveDirectoryW(ini.c_str());
}

// A shortcut written by Ctrl+H on a real window, read back through the shell's link object,
// and started for real with two files after its arguments, as the shell starts it when files
// are dropped on it.
class DropOnShortcutTest : public plt::FolderFormTest {
 protected:
  void SetUp() override {
    FolderFormTest::SetUp();
    ASSERT_TRUE(CopyFileW(ProgramUnderTest().c_str(), (dir / L"PathLeap.exe").c_str(), FALSE));
    StartOnFolders();
    plt::PressKey(form->Handle(), 'H');
    const std::wstring name = dst.Path().substr(0, dst.Path().size() - 1);
    ReadShortcut(src / (name.substr(name.rfind(L'\\') + 1) + L".lnk"));
    src.Write(L"one.txt", "1");
    src.Write(L"two words.txt", "2");
  }
  void ReadShortcut(const std::wstring& file) {
    pl::ComPtr<IShellLinkW> link;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IShellLinkW, link.put_void())));
    pl::ComPtr<IPersistFile> persist;
    link->QueryInterface(IID_IPersistFile, persist.put_void());
    ASSERT_TRUE(SUCCEEDED(persist->Load(file.c_str(), STGM_READ))) << pl::ToUtf8(file);
    wchar_t buf[2048];
    ASSERT_TRUE(SUCCEEDED(link->GetPath(buf, 2048, nullptr, SLGP_RAWPATH)));
    target = buf;
    ASSERT_TRUE(SUCCEEDED(link->GetArguments(buf, 2048)));
    arguments = buf;
  }
  // The shortcut's command line with the dropped files after it, quoted as the shell does.
  std::wstring Dropped() const {
    return arguments + L" \"" + (src / L"one.txt") + L"\" \"" + (src / L"two words.txt") + L"\"";
  }
  bool Moved() const { return IsFile(dst / L"one.txt") && IsFile(dst / L"two words.txt"); }
  static bool IsFile(const std::wstring& p) { return plt::IsFile(p); }
  std::wstring target, arguments;
};

TEST_F(DropOnShortcutTest, TheOpenWindowOfThePairTakesTheDropAndTheNewProcessEnds) {
  ASSERT_EQ(L" /F" + src.Path() + L" /T" + dst.Path() + L" /D", arguments);
  std::wstring line = L"\"" + target + L"\"" + Dropped();
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(target.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &si, &pi));
  pl::KernelHandle process(pi.hProcess), thread(pi.hThread);
  // This window answers the new process while it waits for it to end.
  EXPECT_TRUE(plt::PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; },
                             60000, pi.hProcess));
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(0u, code);
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(Moved());
  EXPECT_FALSE(IsFile(src / L"one.txt"));
  EXPECT_EQ(L"move:2 / no move:0", Status());
}

TEST_F(DropOnShortcutTest, WithNoWindowOpenTheNewWindowCarriesOutTheDrop) {
  form.reset();
  plt::FolderChanges changes(dst.Path());
  Running p(target, Dropped());
  ASSERT_TRUE(p.Window());
  EXPECT_TRUE(changes.WaitUntil([&] { return Moved(); }, 30000));
  EXPECT_FALSE(IsFile(src / L"two words.txt"));
  EXPECT_EQ(dst.Path(), p.Read().label);
  EXPECT_EQ(src.Path(), p.Read().title);
  EXPECT_TRUE(p.Close());
}
