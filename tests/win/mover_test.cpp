// The tree mover on real temporary trees.
#include "platform/errors.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::IsDir;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

class MoverTest : public plt::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start("/F" + src.Path() + " /T" + dst.Path());
  }
  TempDir src{"src"}, dst{"dst"};
};

TEST_F(MoverTest, MovesToTheSameRelativePlaceCreatingFolders) {
  src.Write("a\\b\\c.txt", "content");
  EXPECT_TRUE(form->MoveOneFile(src.Path(), "a\\b\\c.txt"));
  EXPECT_EQ("content", ReadFile(dst / "a\\b\\c.txt"));
  EXPECT_FALSE(IsFile(src / "a\\b\\c.txt"));
  EXPECT_EQ(1, MovedCount);
  EXPECT_EQ(0, SkippedCount);
  EXPECT_EQ(dst / "a\\b\\", LastTargetDir);
}

TEST_F(MoverTest, ExistingTargetIsSkippedAndKept) {
  src.Write("x.txt", "new");
  dst.Write("sub\\x.txt", "old");
  src.Write("sub\\x.txt", "new");
  EXPECT_FALSE(form->MoveOneFile(src.Path(), "sub\\x.txt"));
  EXPECT_EQ("old", ReadFile(dst / "sub\\x.txt"));
  EXPECT_EQ("new", ReadFile(src / "sub\\x.txt"));
  EXPECT_EQ(1, SkippedCount);
  EXPECT_EQ(0, MovedCount);
  EXPECT_EQ(dst / "sub\\", LastTargetDir);
  // The destination-side folder is made even for a skipped file.
  src.Write("deep\\er\\y.txt", "y");
  dst.Write("deep\\er\\y.txt", "other");
  RemoveDirectoryA((dst / "none").c_str());
  EXPECT_FALSE(form->MoveOneFile(src.Path(), "deep\\er\\y.txt"));
  EXPECT_EQ("other", ReadFile(dst / "deep\\er\\y.txt"));
}

TEST_F(MoverTest, TreeWalkMovesFilesAndLeavesFolders) {
  src.Write("t\\a.txt", "a");
  src.Write("t\\b\\c.txt", "c");
  src.Write("t\\b\\d\\e.txt", "e");
  src.MakeDir("t\\empty");
  dst.Write("t\\b\\c.txt", "kept");
  form->MoveTree(src.Path(), src / "t\\");
  EXPECT_EQ((std::vector<std::string>{"t\\a.txt", "t\\b\\c.txt", "t\\b\\d\\e.txt"}),
            ListFiles(dst.Path()));
  EXPECT_EQ("kept", ReadFile(dst / "t\\b\\c.txt"));
  EXPECT_EQ((std::vector<std::string>{"t\\b\\c.txt"}), ListFiles(src.Path()));
  EXPECT_TRUE(IsDir(src / "t\\b\\d"));    // folders stay
  EXPECT_FALSE(IsDir(dst / "t\\empty"));  // and get no empty counterpart
  EXPECT_EQ(2, MovedCount);
  EXPECT_EQ(1, SkippedCount);
  EXPECT_EQ(static_cast<TColor>(form->Label1.Color() ^ 0x00FFFFFF), form->Color());
}

TEST_F(MoverTest, DotNamesInsideAWalkAreLeftAlone) {
  src.Write("t\\.cfg", "dot");
  src.Write("t\\.git\\x", "x");
  src.Write("t\\plain", "p");
  form->MoveTree(src.Path(), src / "t\\");
  EXPECT_EQ((std::vector<std::string>{"t\\plain"}), ListFiles(dst.Path()));
  EXPECT_EQ(1, MovedCount);
}

TEST_F(MoverTest, HiddenAndSystemFoldersAreNotWalkedHiddenFilesMove) {
  src.Write("t\\hid\\in.txt", "h");
  src.Write("t\\sys\\in.txt", "s");
  src.Write("t\\ro\\in.txt", "r");
  src.Write("t\\secret.txt", "f");
  SetFileAttributesA((src / "t\\hid").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesA((src / "t\\sys").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesA((src / "t\\ro").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesA((src / "t\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  if (!(GetFileAttributesA((src / "t\\hid").c_str()) & FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  form->MoveTree(src.Path(), src / "t\\");
  EXPECT_EQ((std::vector<std::string>{"t\\ro\\in.txt", "t\\secret.txt"}), ListFiles(dst.Path()));
  EXPECT_TRUE(IsFile(src / "t\\hid\\in.txt"));
  EXPECT_TRUE(IsFile(src / "t\\sys\\in.txt"));
}

// The walk is depth first: a folder in the way of a file of t\ stops the walk after the
// files of t\b\ have moved, and those stay moved.
TEST_F(MoverTest, FolderInTheWayEndsTheWalkKeepingEarlierMoves) {
  src.Write("t\\a.txt", "a");
  src.Write("t\\b\\c.txt", "c");
  dst.MakeDir("t\\a.txt");
  try {
    form->MoveTree(src.Path(), src / "t\\");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_NE(0, e.ErrorCode);
  }
  EXPECT_EQ("c", ReadFile(dst / "t\\b\\c.txt"));
  EXPECT_EQ("a", ReadFile(src / "t\\a.txt"));
  EXPECT_TRUE(IsDir(dst / "t\\a.txt"));
}

TEST_F(MoverTest, MissingSourceIsNotFound) {
  try {
    form->MoveOneFile(src.Path(), "gone.txt");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(2, e.ErrorCode);
    EXPECT_EQ(Ansi("ファイルが見つかりません"), e.Message());
  }
}

TEST_F(MoverTest, NoticeColourIsTheComplement) {
  struct Case {
    TColor label, notice;
  } cases[] = {{0x00112233, 0x00EEDDCC},
               {0x00000000, 0x00FFFFFF},
               {clBtnFace, static_cast<TColor>(0xFFFFFFF0)}};
  for (const auto& c : cases) {
    form->Label1.SetColor(c.label);
    form->FormColorNotice();
    EXPECT_EQ(c.notice, form->Color());
    form->FormColorNotice();  // repeated notices give the same colour
    EXPECT_EQ(c.notice, form->Color());
  }
}

// The target folder is made once for the files of a folder; one that disappears between
// two files is made again.
TEST_F(MoverTest, TargetFolderRemovedBetweenTwoFilesIsMadeAgain) {
  src.Write("a\\1.txt", "1");
  src.Write("a\\2.txt", "2");
  ASSERT_TRUE(form->MoveOneFile(src.Path(), "a\\1.txt"));
  ASSERT_TRUE(MoveFileA((dst / "a\\1.txt").c_str(), (dst / "1.txt").c_str()));
  ASSERT_TRUE(RemoveDirectoryA((dst / "a").c_str()));
  EXPECT_TRUE(form->MoveOneFile(src.Path(), "a\\2.txt"));
  EXPECT_EQ("2", ReadFile(dst / "a\\2.txt"));
}
