// The command-line and folder helpers of the running program.
#include "common/MyCommon.h"

#include "platform/application.h"
#include "platform/args.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::TempDir;

// The narrow strings in these tests depend on this code page. 0x83 opens a two-byte character;
// 0x5C can be the second byte of one but does not open one, so a byte-wise search for backslashes
// has to step over lead bytes.
TEST(CodePage, IsShiftJis) {
  EXPECT_EQ(932u, GetACP());
  EXPECT_TRUE(SystemLeadBytes().IsLead(0x83));
  EXPECT_FALSE(SystemLeadBytes().IsLead(0x5C));
  // Japanese text reaches the settings file as Shift-JIS bytes.
  EXPECT_EQ(std::string("\x83\x5C"), Ansi("ソ"));
}

// FindSwitch ignores case, takes - as well as /, and gives the first match or 0: T finds 1
// although 3 fits too, and F finds 2 before /Fast. SwitchValue cuts off the sign and the letter.
// The backslash before the closing quote stays a plain character; read as an escape, it would run
// the second argument into the next.
TEST(Switches, FromTheCommandLine) {
  SetArgsForTesting(L"C:\\Tools\\PathLeap.exe",
                    L"\"C:\\Tools\\PathLeap.exe\" -tD:\\a \"/FC:\\My Data\\\" /TC:\\b /Fast");
  EXPECT_EQ(4, ParamCount());
  EXPECT_EQ(L"C:\\Tools\\PathLeap.exe", ParamStr(0));
  EXPECT_EQ(1, FindSwitch(L"T"));
  EXPECT_EQ(2, FindSwitch(L"f"));
  EXPECT_EQ(L"C:\\My Data\\", SwitchValue(2));
  EXPECT_EQ(L"D:\\a", SwitchValue(1));
  EXPECT_EQ(L"", SwitchValue(0));
  // Characters no code page spells, one of them a surrogate pair, come through whole.
  SetArgsForTesting(L"C:\\p.exe", L"p /F\"C:\\한국 😀\\\" /TD:\\a¥b");
  EXPECT_EQ(L"C:\\한국 😀\\", SwitchValue(FindSwitch(L"F")));
  EXPECT_EQ(L"D:\\a¥b", SwitchValue(FindSwitch(L"T")));
  SetArgsForTesting(L"C:\\p.exe", L"p");
  EXPECT_EQ(0, FindSwitch(L"F"));
  // Back to the process's own command line, so that the made-up one does not reach later tests.
  ResetArgs();
  wchar_t module[MAX_PATH];
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  EXPECT_EQ(module, ParamStr(0));
}

TEST(TrailingDelims, EveryBackslashIsASeparatorInUtf16) {
  // In Shift-JIS the second byte of ソ is 0x5C; in UTF-16 no character hides a backslash.
  EXPECT_EQ(L"C:\\ソ", TrimTrailingDelims(std::wstring(L"C:\\ソ")));
  // A run of backslashes shrinks to one, while the yen sign further down is an ordinary character.
  EXPECT_EQ(L"C:\\ソ\\", AddTrailingDelim(L"C:\\ソ\\\\"));
  EXPECT_EQ(L"C:\\表\\", AddTrailingDelim(L"C:\\表"));
  EXPECT_EQ(L"C:\\a¥b\\", AddTrailingDelim(L"C:\\a¥b"));
}

TEST(MakeFolderTest, CreatesMissingLevelsOnRealFolders) {
  TempDir t(L"mk");
  EXPECT_TRUE(MakeFolder(t / L"x\\y\\z"));
  EXPECT_TRUE(plt::IsDir(t / L"x\\y\\z"));
  EXPECT_TRUE(MakeFolder(t / L"p\\q\\"));
  EXPECT_TRUE(plt::IsDir(t / L"p\\q"));
  EXPECT_TRUE(MakeFolder(t / L"aソ\\b"));
  EXPECT_TRUE(plt::IsDir(t / L"aソ\\b"));
  EXPECT_TRUE(MakeFolder(t / L"한국\\😀"));
  EXPECT_TRUE(plt::IsDir(t / L"한국\\😀"));
  // Deeper than MAX_PATH.
  const std::wstring deep = t / (std::wstring(120, L'd') + L"\\" + std::wstring(120, L'e') +
                                 L"\\" + std::wstring(120, L'f'));
  // Three names of 120 and two separators are 362 characters, before the temporary folder's own
  // path is added.
  EXPECT_TRUE(MakeFolder(deep));
  EXPECT_TRUE(plt::IsDir(deep));
}

// A folder already there counts as success, roots included. A file in the way, at the last level
// or above it, gives false and keeps its data.
TEST(MakeFolderTest, ExistingRootsAndFailures) {
  TempDir t(L"mk");
  EXPECT_TRUE(MakeFolder(L"C:\\"));
  EXPECT_TRUE(MakeFolder(L"C:"));
  EXPECT_FALSE(MakeFolder(L"Q:\\"));  // no such drive: false, no error
  EXPECT_FALSE(MakeFolder(L"Q:\\x\\y"));
  t.Write(L"file", "data");
  EXPECT_FALSE(MakeFolder(t / L"file"));
  EXPECT_FALSE(MakeFolder(t / L"file\\below"));
  EXPECT_EQ("data", plt::ReadFile(t / L"file"));
}

TEST(MakeFolderTest, EmptyPathAndBareNameRaise) {
  try {
    MakeFolder(L"");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(L"ディレクトリを作成できません", e.Message());
    EXPECT_EQ(3, e.ErrorCode);
  }
  TempDir t(L"mk");
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  // A bare name is resolved here, so a folder made by mistake would land in the temporary folder.
  // The old directory is restored before t goes, as Windows does not remove a process's current
  // directory.
  SetCurrentDirectoryW(t.Path().c_str());
  EXPECT_THROW(MakeFolder(L"newdir"), EInOutError);
  EXPECT_FALSE(MakeFolder(L"ab"));  // shorter than three characters: the walk stops
  EXPECT_FALSE(plt::IsDir(t / L"ab"));
  SetCurrentDirectoryW(cwd);
}

// A code without a text of its own, such as 183, gets the general one with its number.
TEST(InOutErrors, MessagesByCode) {
  EXPECT_EQ(L"ファイルが見つかりません", EInOutError(2).Message());
  EXPECT_EQ(L"ファイル名の指定が間違っています", EInOutError(3).Message());
  EXPECT_EQ(L"オープンしたファイルが多すぎます", EInOutError(4).Message());
  EXPECT_EQ(L"ファイルへのアクセスが拒否されました", EInOutError(5).Message());
  EXPECT_EQ(L"ファイルの末尾以降を読み込みました", EInOutError(100).Message());
  EXPECT_EQ(L"ディスクがいっぱいです", EInOutError(101).Message());
  EXPECT_EQ(L"入力値が数値ではありません", EInOutError(106).Message());
  EXPECT_EQ(L"I/O エラー (183)", EInOutError(183).Message());
}

// The error box: the final "." by the last character, the file on the line below.
TEST(ErrorBox, FinalPeriodAndTheFileBelow) {
  plt::RecordingUi ui;
  SetUi(&ui);
  GuardedCall([] { throw EInOutError(2, L"C:\\dir\\a¥b.txt"); });
  GuardedCall([] { throw EInOutError(123); });
  // The box recorder lives on this stack frame, so the pointer must not outlast it.
  SetUi(nullptr);
  ASSERT_EQ(2u, ui.boxes.size());
  EXPECT_EQ(L"ファイルが見つかりません.\nC:\\dir\\a¥b.txt", ui.boxes[0].text);
  // This text ends in a bracket and so gets no period, and without a path there is no second line.
  EXPECT_EQ(L"I/O エラー (123)", ui.boxes[1].text);
  EXPECT_EQ(L"PathLeap", ui.boxes[0].caption);
}
