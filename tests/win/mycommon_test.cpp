// The command-line and folder helpers of the running program, under code page 932.
#include "common/MyCommon.h"

#include "platform/args.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::TempDir;

TEST(CodePage, IsShiftJis) {
  EXPECT_EQ(932u, GetACP());
  EXPECT_TRUE(SystemLeadBytes().IsLead(0x83));
  EXPECT_FALSE(SystemLeadBytes().IsLead(0x5C));
  // Japanese text reaches the program as Shift-JIS bytes.
  EXPECT_EQ(std::string("\x83\x5C"), Ansi("ソ"));
}

TEST(Switches, FromTheCommandLine) {
  SetArgsForTesting("C:\\Tools\\PathLeap.exe",
                    "\"C:\\Tools\\PathLeap.exe\" -tD:\\a \"/FC:\\My Data\\\" /TC:\\b /Fast");
  EXPECT_EQ(4, ParamCount());
  EXPECT_EQ("C:\\Tools\\PathLeap.exe", ParamStr(0));
  EXPECT_EQ(1, FindSwitch("T"));
  EXPECT_EQ(2, FindSwitch("f"));
  EXPECT_EQ("C:\\My Data\\", SwitchValue(2));
  EXPECT_EQ("D:\\a", SwitchValue(1));
  EXPECT_EQ("", SwitchValue(0));
  SetArgsForTesting("C:\\p.exe", "p");
  EXPECT_EQ(0, FindSwitch("F"));
  ResetArgs();
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  EXPECT_EQ(module, ParamStr(0));
}

TEST(TrailingDelims, ShiftJisSecondByteIsNoSeparator) {
  const std::string so = Ansi("ソ");
  EXPECT_EQ("C:\\" + so, TrimTrailingDelims("C:\\" + so));
  EXPECT_EQ("C:\\" + so + "\\", AddTrailingDelim("C:\\" + so));
  EXPECT_EQ("C:\\" + so + "\\", AddTrailingDelim("C:\\" + so + "\\\\"));
}

TEST(MakeFolderTest, CreatesMissingLevelsOnRealFolders) {
  TempDir t("mk");
  EXPECT_TRUE(MakeFolder(t / "x\\y\\z"));
  EXPECT_TRUE(plt::IsDir(t / "x\\y\\z"));
  EXPECT_TRUE(MakeFolder(t / "p\\q\\"));
  EXPECT_TRUE(plt::IsDir(t / "p\\q"));
  const std::string so = Ansi("ソ");
  EXPECT_TRUE(MakeFolder(t / ("a" + so + "\\b")));
  EXPECT_TRUE(plt::IsDir(t / ("a" + so + "\\b")));
}

TEST(MakeFolderTest, ExistingRootsAndFailures) {
  TempDir t("mk");
  EXPECT_TRUE(MakeFolder("C:\\"));
  EXPECT_TRUE(MakeFolder("C:"));
  EXPECT_FALSE(MakeFolder("Q:\\"));  // no such drive: false, no error
  EXPECT_FALSE(MakeFolder("Q:\\x\\y"));
  t.Write("file", "data");
  EXPECT_FALSE(MakeFolder(t / "file"));
  EXPECT_FALSE(MakeFolder(t / "file\\below"));
  EXPECT_EQ("data", plt::ReadFile(t / "file"));
}

TEST(MakeFolderTest, EmptyPathAndBareNameRaise) {
  try {
    MakeFolder("");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(Ansi("ディレクトリを作成できません"), e.Message());
    EXPECT_EQ(3, e.ErrorCode);
  }
  TempDir t("mk");
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  SetCurrentDirectoryA(t.Path().c_str());
  EXPECT_THROW(MakeFolder("newdir"), EInOutError);
  EXPECT_FALSE(MakeFolder("ab"));  // shorter than three bytes: the walk stops, nothing made
  EXPECT_FALSE(plt::IsDir(t / "ab"));
  SetCurrentDirectoryA(cwd);
}

TEST(InOutErrors, MessagesByCode) {
  EXPECT_EQ(Ansi("ファイルが見つかりません"), EInOutError(2).Message());
  EXPECT_EQ(Ansi("ファイル名の指定が間違っています"), EInOutError(3).Message());
  EXPECT_EQ(Ansi("オープンしたファイルが多すぎます"), EInOutError(4).Message());
  EXPECT_EQ(Ansi("ファイルへのアクセスが拒否されました"), EInOutError(5).Message());
  EXPECT_EQ(Ansi("ファイルの末尾以降を読み込みました"), EInOutError(100).Message());
  EXPECT_EQ(Ansi("ディスクがいっぱいです"), EInOutError(101).Message());
  EXPECT_EQ(Ansi("入力値が数値ではありません"), EInOutError(106).Message());
  EXPECT_EQ(Ansi("I/O エラー (183)"), EInOutError(183).Message());
}
