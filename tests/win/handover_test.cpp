// Drops given as words after /D, and drops handed over by another process of the same pair
// of folders, on a real window and real files.
#include "mainform/DropHandOver.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;

namespace {
const std::wstring kIgnored = L"見つからないため無視しました: ";
}

class StartDropTest : public plt::FolderFormTest {
 protected:
  void SetUp() override {
    FolderFormTest::SetUp();
    src.Write(L"a.txt", "a");
    src.Write(L"sub\\b.txt", "b");
  }
};

// Every word after /D that names a file or folder is one drop, as if dropped on the window.
TEST_F(StartDropTest, WordsAfterTheSwitchAreOneDrop) {
  Start(Args() + L" /D " + (src / L"a.txt") + L" \"" + (src / L"sub") + L"\"");
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_TRUE(IsFile(dst / L"a.txt"));
  EXPECT_TRUE(IsFile(dst / L"sub\\b.txt"));
  EXPECT_FALSE(IsFile(src / L"a.txt"));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(StartDropTest, WordsThatNameNothingAreIgnoredAndNamed) {
  struct Case {
    std::wstring words, status;
    bool moved;
  } cases[] = {
      {L" -d " + (src / L"a.txt") + L" " + (src / L"gone.txt"),
       L"move:1 / no move:0  " + kIgnored + (src / L"gone.txt"), true},
      {L" /D " + (src / L"gone.txt") + L" relative-gone /T" + src.Path(),
       kIgnored + (src / L"gone.txt") + L" ほか 2 件", false},
      // Without /D other words are ignored, as they always were.
      {L" " + (src / L"a.txt"), L"", false},
      // /Dx is not the switch, and a switch after /D is a name.
      {L" /Dx " + (src / L"a.txt"), L"", false},
  };
  for (const Case& c : cases) {
    src.Write(L"a.txt", "a");
    DeleteFileW((dst / L"a.txt").c_str());
    Start(Args() + c.words);
    ASSERT_TRUE(plt::WaitForDrops());
    EXPECT_EQ(c.status, Status()) << c.words;
    EXPECT_EQ(c.moved, IsFile(dst / L"a.txt")) << c.words;
    EXPECT_EQ(dst.Path(), form->Label1.Caption()) << c.words;
    form.reset();
  }
  EXPECT_TRUE(ui.boxes.empty());
}

// Only switches before /D count: a destination after it is a name, not a destination.
TEST_F(StartDropTest, SwitchesAfterTheDropSwitchAreNames) {
  Start(L"/F" + src.Path() + L" /D /T" + dst.Path());
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(dir.Path(), form->Label1.Caption());
  EXPECT_EQ(kIgnored + L"/T" + dst.Path(), Status());
}

// The block another process sends is outside input: its size and form, the pair, and each
// name are checked; whatever it says, nothing but its existing full paths is dropped.
class HandOverTest : public plt::StartedFormTest {
 protected:
  LRESULT Send(const void* data, size_t bytes, ULONG_PTR mark = kHandOverMark) {
    COPYDATASTRUCT cds{mark, static_cast<DWORD>(bytes), const_cast<void*>(data)};
    const LRESULT r = SendMessageW(form->Handle(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    EXPECT_TRUE(plt::WaitForDrops());
    return r;
  }
  LRESULT Send(const std::wstring& block, ULONG_PTR mark = kHandOverMark) {
    return Send(block.data(), block.size() * sizeof(wchar_t), mark);
  }
  HandOver Pair(std::vector<std::wstring> names) const {
    return HandOver{src.Path(), dst.Path(), std::move(names)};
  }
};

TEST_F(HandOverTest, BlocksOfTheWrongFormOrPairAreNotTaken) {
  src.Write(L"a.txt", "a");
  const std::wstring good = HandOverBlock(Pair({src / L"a.txt"}));
  std::wstring noEnd = good.substr(0, good.size() - 1);
  std::wstring emptyInside = good;
  emptyInside[src.Path().size()] = L'\0';
  emptyInside.insert(src.Path().size(), 1, L'\0');
  struct Case {
    const char* what;
    std::wstring block;
    ULONG_PTR mark;
  } cases[] = {
      {"another mark", good, kHandOverMark + 1},
      {"no final zero", noEnd, kHandOverMark},
      {"an empty text inside", emptyInside, kHandOverMark},
      {"too short", std::wstring(L"\0\0", 2), kHandOverMark},
      {"too large", good + std::wstring(kHandOverMaxBytes / 2, L'x') + std::wstring(2, L'\0'),
       kHandOverMark},
      {"another destination",
       HandOverBlock({src.Path(), src.Path(), {src / L"a.txt"}}), kHandOverMark},
      {"a relative source", HandOverBlock({L"src\\", dst.Path(), {src / L"a.txt"}}), kHandOverMark},
  };
  for (const Case& c : cases) EXPECT_EQ(FALSE, Send(c.block, c.mark)) << c.what;
  EXPECT_EQ(FALSE, Send(good.data(), good.size() * sizeof(wchar_t) - 1)) << "an odd size";
  EXPECT_EQ(FALSE, Send(nullptr, 0)) << "no data";
  EXPECT_TRUE(IsFile(src / L"a.txt"));
  EXPECT_EQ(L"", Status());
  // While a folder is being made no drop is taken: the other process opens its own window.
  plt::PressKey(form->Handle(), 'M');
  EXPECT_EQ(FALSE, Send(good));
  plt::PressKey(GetFocus(), 'Z');
  // The pair in another letter case is the same pair.
  std::wstring upper = src.Path();
  for (wchar_t& ch : upper) ch = towupper(ch);
  EXPECT_EQ(TRUE, Send(HandOverBlock({upper, dst.Path(), {src / L"a.txt"}})));
  EXPECT_TRUE(IsFile(dst / L"a.txt"));
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(HandOverTest, OnlyExistingFullPathsAreDropped) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  EXPECT_EQ(TRUE, Send(HandOverBlock(Pair({src / L"a.txt", L"b.txt", src / L"x\\..\\b.txt",
                                           src / L"gone", L"C:/etc", L"bad\x01name"}))));
  EXPECT_TRUE(IsFile(dst / L"a.txt"));
  EXPECT_TRUE(IsFile(src / L"b.txt"));
  EXPECT_EQ(L"move:1 / no move:0  " + kIgnored + L"b.txt ほか 4 件", Status());
  // Nothing that exists: no drop, the names said all the same.
  EXPECT_EQ(TRUE, Send(HandOverBlock(Pair({L"bad\x01name"}))));
  EXPECT_EQ(kIgnored + L"bad?name", Status());
}

// The count of names passed over has its thousands separated, in both languages.
TEST_F(HandOverTest, ThousandsOfNamesPassedOverAreCountedWithTheirSeparator) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 1235; ++i) names.push_back(L"g" + std::to_wstring(i));
  EXPECT_EQ(TRUE, Send(HandOverBlock(Pair(names))));
  EXPECT_EQ(kIgnored + L"g0 ほか 1,234 件", Status());
  uitext::SetJapaneseForTesting(0);
  const BOOL taken = Send(HandOverBlock(Pair(names)));
  const std::wstring status = Status();
  uitext::SetJapaneseForTesting(-1);
  EXPECT_EQ(TRUE, taken);
  EXPECT_EQ(L"Not found, ignored: g0 and 1,234 more", status);
}

// The sending side: a window of the pair takes the drop; a window of another pair does not.
TEST_F(HandOverTest, TheWindowOfThePairTakesTheDrop) {
  src.Write(L"a.txt", "a");
  EXPECT_FALSE(HandOverDrop({src.Path(), src.Path(), {src / L"a.txt"}}));
  EXPECT_TRUE(IsFile(src / L"a.txt"));
  EXPECT_TRUE(HandOverDrop(Pair({src / L"a.txt"})));
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(IsFile(dst / L"a.txt"));
  EXPECT_EQ(L"move:1 / no move:0", Status());
}
