// Recent destinations: the submenu read from the real menu, Ctrl+1 to Ctrl+9, the list in the
// real settings file.
#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "mainform/PLmain.h"

using namespace pl;
using plt::PressKey;
using plt::TempDir;

namespace {

struct ShownItem {
  std::wstring text;
  bool grayed;
};

// The recent submenu as the real menu shows it, opened by a right-click on the label; the
// head's own text and state first.
std::vector<ShownItem> OpenRecentMenu(HWND window, HWND label) {
  static std::vector<ShownItem> seen;
  seen.clear();
  plt::InModalLoop whileOpen(window, [] {
    HWND menuWindow = FindWindowW(L"#32768", nullptr);
    HMENU menu = menuWindow ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0))
                            : nullptr;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
      wchar_t text[512] = L"";
      GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
      if (std::wstring(text) != uitext::T(uitext::kRecentDestinations)) continue;
      seen.push_back({text, (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0});
      HMENU sub = GetSubMenu(menu, i);
      for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) {
        GetMenuStringW(sub, static_cast<UINT>(j), text, 512, MF_BYPOSITION);
        seen.push_back({text, (GetMenuState(sub, static_cast<UINT>(j), MF_BYPOSITION) & MF_GRAYED) != 0});
      }
    }
    EndMenu();
  });
  SendMessageW(label, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
  SendMessageW(label, WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
  plt::Pump();
  return seen;
}

}  // namespace

class RecentTest : public plt::StartedFormTest {
 protected:
  void Key(char key) { PressKey(form->Handle(), key); }
  // Ctrl+T answered with the folder as the shell gives it (no final backslash).
  void ChooseWithBrowser(const std::wstring& folder) {
    ui.browseAnswers = {folder.substr(0, folder.size() - 1)};
    Key('T');
  }
  std::vector<ShownItem> Menu() { return OpenRecentMenu(form->Handle(), form->Label1.Handle()); }
  std::string Recent(int n) const { return IniValue(L"Recent", std::to_string(n)); }
  TempDir trees{L"trees"};
  std::wstring a = trees / L"a\\", b = trees / L"b\\", c = trees / L"R&D\\";
  void SetUp() override {
    StartedFormTest::SetUp();
    for (const auto& f : {L"a", L"b", L"R&D"}) trees.MakeDir(f);
  }
};

TEST_F(RecentTest, ThreeChosenNewestFirstAndCtrl2ChoosesTheSecond) {
  ChooseWithBrowser(a);
  ChooseWithBrowser(b);
  ChooseWithBrowser(c);
  EXPECT_EQ(c, form->Label1.Caption());
  const std::vector<ShownItem> items = Menu();
  ASSERT_EQ(5u, items.size());
  EXPECT_EQ(L"最近の移動先(&D)", items[0].text);
  EXPECT_FALSE(items[0].grayed);
  // Newest first; the destination the window started on last; an "&" of a path as itself.
  EXPECT_EQ(L"&1 " + trees.Path() + L"R&&D\\\tCtrl+1", items[1].text);
  EXPECT_EQ(L"&2 " + b + L"\tCtrl+2", items[2].text);
  EXPECT_EQ(L"&3 " + a + L"\tCtrl+3", items[3].text);
  EXPECT_EQ(L"&4 " + dst.Path() + L"\tCtrl+4", items[4].text);
  for (const ShownItem& i : items) EXPECT_FALSE(i.grayed) << i.text;
  EXPECT_EQ(plt::Narrow(c), Recent(1));
  EXPECT_EQ(plt::Narrow(dst.Path()), Recent(4));
  EXPECT_EQ("<absent>", Recent(5));

  // Ctrl+2 does what the folder chooser does: b's settings loaded and written, the window
  // fitted; b goes first.
  Put(b, "Top", "321");
  Key('2');
  EXPECT_EQ(b, form->Label1.Caption());
  EXPECT_EQ(321, form->Top());
  EXPECT_EQ(form->Label1.Width() + 4, form->ClientWidth());
  EXPECT_EQ("321", IniValue(b, "Top"));
  EXPECT_NE("<absent>", IniValue(b, "StatusBar"));
  EXPECT_EQ(plt::Narrow(b), Recent(1));
  EXPECT_EQ(plt::Narrow(c), Recent(2));
  EXPECT_EQ(plt::Narrow(a), Recent(3));
  EXPECT_EQ(plt::Narrow(dst.Path()), Recent(4));
  // The menu's own item does the same.
  SendMessageW(form->Handle(), WM_COMMAND, form->popDn[2]->Command, 0);
  plt::Pump();
  EXPECT_EQ(a, form->Label1.Caption());
  EXPECT_EQ(plt::Narrow(a), Recent(1));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(RecentTest, AFolderRemovedIsGreyedAndCannotBeChosen) {
  ChooseWithBrowser(a);
  ChooseWithBrowser(b);
  ASSERT_TRUE(RemoveDirectoryW(a.c_str()));
  std::vector<ShownItem> items = Menu();
  ASSERT_EQ(4u, items.size());
  EXPECT_FALSE(items[1].grayed);  // b
  EXPECT_TRUE(items[2].grayed);   // a, gone
  EXPECT_FALSE(items[3].grayed);  // dst
  Key('2');
  SendMessageW(form->Handle(), WM_COMMAND, form->popDn[1]->Command, 0);
  plt::Pump();
  EXPECT_EQ(b, form->Label1.Caption());
  EXPECT_FALSE(plt::IsDir(a));
  // It comes back: it can be chosen again, and the key asks anew.
  trees.MakeDir(L"a");
  Key('2');
  EXPECT_EQ(a, form->Label1.Caption());
  Key('9');  // no ninth: nothing
  EXPECT_EQ(a, form->Label1.Caption());
  EXPECT_TRUE(ui.boxes.empty());
}

// Which choices enter the list: the folder chooser, the creation mode, the swap, a start on
// /T; not a cancelled chooser, nor the default destination of a start without /T.
TEST_F(RecentTest, WhichChoicesEnterTheList) {
  ui.browseAnswers = {L""};
  Key('T');
  EXPECT_EQ("<absent>", Recent(2));
  Key('M');
  form->Edit1.SetText(trees / L"made\\deep");
  PressKey(GetFocus(), 'M');
  EXPECT_EQ(trees / L"made\\deep\\", form->Label1.Caption());
  EXPECT_EQ(plt::Narrow(trees / L"made\\deep\\"), Recent(1));
  Key('E');
  EXPECT_EQ(src.Path(), form->Label1.Caption());
  EXPECT_EQ(plt::Narrow(src.Path()), Recent(1));
  EXPECT_EQ(plt::Narrow(trees / L"made\\deep\\"), Recent(2));
  EXPECT_EQ(plt::Narrow(dst.Path()), Recent(3));
  Restart(L"/F" + src.Path());
  EXPECT_EQ(dir.Path(), form->Label1.Caption());
  EXPECT_EQ(plt::Narrow(src.Path()), Recent(1));
  EXPECT_EQ("<absent>", Recent(4));
  Restart(L"/T" + b);
  EXPECT_EQ(plt::Narrow(b), Recent(1));
  EXPECT_EQ(plt::Narrow(dst.Path()), Recent(4));
  // The same folder in another case is one entry, spelt as last chosen.
  std::wstring upper = b;
  upper[upper.size() - 2] = L'B';
  Restart(L"/T" + upper);
  EXPECT_EQ(plt::Narrow(upper), Recent(1));
  EXPECT_EQ(plt::Narrow(src.Path()), Recent(2));
  EXPECT_EQ("<absent>", Recent(5));
}

TEST_F(RecentTest, NineAtMostAndNoKeysInTheCreationMode) {
  for (int i = 0; i < 11; ++i) {
    trees.MakeDir(L"n" + std::to_wstring(i));
    ChooseWithBrowser(trees / (L"n" + std::to_wstring(i) + L"\\"));
  }
  EXPECT_EQ(plt::Narrow(trees / L"n10\\"), Recent(1));
  EXPECT_EQ(plt::Narrow(trees / L"n2\\"), Recent(9));
  EXPECT_EQ(10u, Menu().size());
  Key('M');
  ASSERT_TRUE(form->Edit1.Visible());
  PressKey(GetFocus(), '3');
  EXPECT_TRUE(form->Edit1.Visible());
  EXPECT_EQ(trees / L"n10\\", form->Label1.Caption());
  PressKey(GetFocus(), 'Z');  // cancels the mode
  Key('3');
  EXPECT_EQ(trees / L"n8\\", form->Label1.Caption());
}

// A folder the settings file's code page cannot spell is the destination all the same, but
// stays out of the file.
TEST_F(RecentTest, ANameTheCodePageCannotSpellIsLeftOutOfTheFile) {
  ASSERT_EQ(932u, GetACP());
  trees.MakeDir(L"한국");
  ChooseWithBrowser(a);
  ChooseWithBrowser(trees / L"한국\\");
  EXPECT_EQ(trees / L"한국\\", form->Label1.Caption());
  EXPECT_EQ(plt::Narrow(a), Recent(1));
  EXPECT_EQ(plt::Narrow(dst.Path()), Recent(2));
  EXPECT_EQ("<absent>", Recent(3));
  // Nor does a look-alike of it.
  EXPECT_EQ(std::string::npos, plt::ReadFile(IniPath()).find(ToAnsiLossy(trees / L"한국")));
}

// An edited or damaged list costs entries of the list, nothing more: the rest of the file
// reads as before, and the next choice writes the list whole again.
TEST_F(RecentTest, ADamagedListCostsTheListAlone) {
  form.reset();  // its save at exit would write over what is put here
  Put(dst.Path(), "Top", "222");
  Put(L"Recent", "1", "garbage");
  Put(L"Recent", "2", "rel\\dir\\");
  Put(L"Recent", "3", plt::Narrow(b));
  Put(L"Recent", "4", plt::Narrow(b.substr(0, b.size() - 1)) + "\\\\");
  Put(L"Recent", "5", "C:\\a\\..\\b\\");
  Put(L"Recent", "6", std::string(3000, 'x'));
  Put(L"Recent", "7", plt::Narrow(b));  // twice
  Put(L"Recent", "12", plt::Narrow(a));  // not a key of the list
  Put(L"Recent", "8", "\x83");           // half a double-byte character
  Start(Args());
  EXPECT_EQ(222, form->Top());
  EXPECT_TRUE(ui.boxes.empty());
  // The start put its destination first and kept what the list held of use.
  EXPECT_EQ(plt::Narrow(dst.Path()), Recent(1));
  EXPECT_EQ(plt::Narrow(b), Recent(2));
  EXPECT_EQ("<absent>", Recent(3));
  const std::vector<ShownItem> items = Menu();
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ(L"&2 " + b + L"\tCtrl+2", items[2].text);
}

TEST_F(RecentTest, EnglishHeadAndNothingToOpenWithoutAList) {
  struct English {
    English() { uitext::SetJapaneseForTesting(0); }
    ~English() { uitext::SetJapaneseForTesting(-1); }
  } english;
  Restart(L"/F" + src.Path());
  Put(L"Recent", "1", "");
  std::vector<ShownItem> items = Menu();
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(L"Recent &destinations", items[0].text);
  EXPECT_TRUE(items[0].grayed);
  Key('1');
  EXPECT_EQ(dir.Path(), form->Label1.Caption());
}

namespace {

// A real share path: the prefix's own folder for UNC names leads it to a real folder.
class Share {
 public:
  explicit Share(const std::wstring& folder) {
    wchar_t prefix[1024] = L"";
    GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024);
    server_ = plt::Narrow(prefix) + "/dosdevices/unc/pl" + std::to_string(GetCurrentProcessId());
    made_ = prefix[0] && plt::RunUnix("mkdir -p " + server_) == 0 &&
            plt::RunUnix("ln -s " + plt::UnixPath(folder) + " " + server_ + "/share") == 0;
    path_ = L"\\\\pl" + std::to_wstring(GetCurrentProcessId()) + L"\\share\\";
  }
  ~Share() {
    if (made_) plt::RunUnix("rm -r " + server_);
  }
  bool Made() const { return made_; }
  const std::wstring& Path() const { return path_; }

 private:
  std::string server_;
  std::wstring path_;
  bool made_ = false;
};

// Holds the first look at a folder until let go; counts the looks begun and ended. The
// looks run one at a time, so the look begun as the n-th is ended once n have ended.
class Looks {
 public:
  Looks() {
    {
      std::lock_guard<std::mutex> lock(state().m);
      state().begun = state().ended = 0;
      state().timedOut = false;
      ResetEvent(state().go);
    }
    RemoteLookHook = &Hook;
  }
  ~Looks() {
    RemoteLookHook = nullptr;
    // A look begun meanwhile is let go; it counts for the next test no more than this.
    LetGo();
    Until([] { return state().ended >= state().begun; });
  }
  void LetGo() { SetEvent(state().go); }
  bool Begun(int n) { return Until([&] { return state().begun >= n; }); }
  // What `act` asks for is looked at after it: a look begun after now has ended.
  bool LookAfter(const std::function<void()>& act) {
    int now;
    {
      std::lock_guard<std::mutex> lock(state().m);
      now = state().begun;
    }
    act();
    return Until([&] { return state().ended > now; });
  }
  DWORD Thread() {
    std::lock_guard<std::mutex> lock(state().m);
    return state().thread;
  }
  bool TimedOut() const { return state().timedOut; }

 private:
  // Lives as long as the process: a look's thread may outlive the test.
  struct State {
    std::mutex m;
    std::condition_variable changed;
    int begun = 0, ended = 0;
    DWORD thread = 0;
    std::atomic<bool> timedOut{false};
    HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  };
  static State& state() {
    static State* s = new State;
    return *s;
  }
  static void Hook(const std::wstring&, bool looked) {
    std::unique_lock<std::mutex> lock(state().m);
    state().thread = GetCurrentThreadId();
    (looked ? state().ended : state().begun)++;
    state().changed.notify_all();
    if (looked || state().begun != 1) return;
    lock.unlock();
    // Only a look that holds the window could keep the test from letting go.
    if (WaitForSingleObject(state().go, 20000) != WAIT_OBJECT_0) state().timedOut = true;
  }
  static bool Until(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(state().m);
    return state().changed.wait_for(lock, std::chrono::seconds(20), done);
  }
};

}  // namespace

// A folder on a share that is offline can keep a look waiting many seconds: the menu never
// waits for one, and shows what the last look found.
TEST_F(RecentTest, AFolderOnAShareIsLookedAtWithoutHoldingTheMenu) {
  Share share(trees.Path());
  ASSERT_TRUE(share.Made());
  const std::wstring onShare = share.Path() + L"a\\";
  ASSERT_TRUE(plt::IsDir(onShare));
  Looks looks;
  Put(L"Recent", "1", plt::Narrow(onShare));
  Menu();
  ASSERT_TRUE(looks.Begun(1));
  // The look is held: the menu opens all the same, the share shown as there.
  std::vector<ShownItem> items = Menu();
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(L"&1 " + onShare + L"\tCtrl+1", items[1].text);
  EXPECT_FALSE(items[1].grayed);
  EXPECT_NE(GetCurrentThreadId(), looks.Thread());
  // Nor does choosing it wait.
  Key('1');
  EXPECT_EQ(onShare, form->Label1.Caption());
  EXPECT_FALSE(looks.TimedOut());
  looks.LetGo();

  // Gone from the share: greyed once a look has found it gone; a folder here is looked at
  // as the menu opens.
  ChooseWithBrowser(b);
  ASSERT_TRUE(RemoveDirectoryW(a.c_str()));
  ASSERT_TRUE(looks.LookAfter([&] { Menu(); }));
  items = Menu();
  ASSERT_EQ(3u, items.size());
  EXPECT_EQ(L"&2 " + onShare + L"\tCtrl+2", items[2].text);
  EXPECT_TRUE(items[2].grayed);
  EXPECT_FALSE(items[1].grayed);
  Key('2');
  EXPECT_EQ(b, form->Label1.Caption());
  ASSERT_TRUE(RemoveDirectoryW(b.c_str()));
  EXPECT_TRUE(Menu()[1].grayed);
  // And back: shown as there once a look has found it.
  trees.MakeDir(L"a");
  ASSERT_TRUE(looks.LookAfter([&] { Menu(); }));
  EXPECT_FALSE(Menu()[2].grayed);
  Key('2');
  EXPECT_EQ(onShare, form->Label1.Caption());
  EXPECT_FALSE(looks.TimedOut());
}
