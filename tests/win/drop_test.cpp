// Drops built as the shell builds them, sent to a real form over real temporary trees.
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;
using plt::U8;

namespace {
std::string AnsiUpperCopy(std::string s) {
  CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}
std::string TrimLast(const std::string& s) { return s.substr(0, s.size() - 1); }
std::string operator+(const TempDir& d, const std::string& rel) { return d.Path() + rel; }
}  // namespace

class DropTest : public plt::FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Start("/F" + src.Path() + " /T" + dst.Path());
  }
  void Drop(const std::vector<std::string>& paths) { plt::DropFiles(form->Handle(), paths); }
  static std::string NoDrive(const std::string& path) { return path.substr(3); }  // "C:\"
  TempDir src{"src"}, dst{"dst"};
};

TEST_F(DropTest, FileInTheSourceFolderMatchesWhateverTheCase) {
  src.Write("sub\\a.txt", "a");
  Drop({AnsiUpperCopy(src / "sub\\a.txt")});
  EXPECT_EQ((std::vector<std::string>{"SUB\\A.TXT"}), ListFiles(dst.Path()));
  EXPECT_EQ("a", ReadFile(dst / "sub\\a.txt"));
  EXPECT_EQ("move:1 / no move:0", Status());
  EXPECT_EQ(Status(), form->Label1.Hint());
  EXPECT_EQ("", DropRoot);
}

TEST_F(DropTest, SiblingWithTheSamePrefixLiesElsewhere) {
  const std::string sibling = TrimLast(src.Path()) + "2\\";
  plt::MakeDirs(sibling);
  HANDLE h = CreateFileA((sibling + "a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                         nullptr);
  CloseHandle(h);
  Drop({sibling + "a.txt"});
  EXPECT_EQ("C:\\", DropRoot);
  EXPECT_TRUE(IsFile(dst + NoDrive(sibling) + "a.txt"));
  EXPECT_EQ(dst + NoDrive(sibling), LastTargetDir);
  plt::RemoveTree(sibling);
}

TEST_F(DropTest, SourceFolderItselfMovesEverything) {
  src.Write("a.txt", "a");
  src.Write("x\\y\\b.txt", "b");
  Drop({TrimLast(src.Path())});
  EXPECT_EQ((std::vector<std::string>{"a.txt", "x\\y\\b.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ(dst.Path(), LastTargetDir);
  EXPECT_EQ("move:2 / no move:0", Status());
}

TEST_F(DropTest, FolderFromElsewhereKeepsItsPathBelowTheDrive) {
  TempDir other("other");
  other.Write("pics\\p1.jpg", "1");
  other.Write("pics\\2003\\p2.jpg", "2");
  Drop({other / "pics"});
  EXPECT_EQ("C:\\", DropRoot);
  const std::string base = dst.Path() + NoDrive(other.Path()) + "pics\\";
  EXPECT_EQ("1", ReadFile(base + "p1.jpg"));
  EXPECT_EQ("2", ReadFile(base + "2003\\p2.jpg"));
  EXPECT_EQ(base, LastTargetDir);
}

TEST_F(DropTest, SeveralItemsCountOnAndCollisionShowsTheNotice) {
  src.Write("a.txt", "a");
  src.Write("b.txt", "new");
  src.Write(".hidden", "dot");
  dst.Write("b.txt", "old");
  form->Label1.SetColor(0x00112233);
  Drop({src / "a.txt", src / "b.txt", src / ".hidden"});
  EXPECT_EQ("move:2 / no move:1", Status());
  EXPECT_EQ(Status(), form->Label1.Hint());
  EXPECT_EQ("old", ReadFile(dst / "b.txt"));
  EXPECT_EQ("new", ReadFile(src / "b.txt"));
  EXPECT_EQ("dot", ReadFile(dst / ".hidden"));  // dropped on its own, a dot name moves
  EXPECT_EQ(0x00EEDDCC, form->Color());
  // The next drop clears the notice at once.
  Drop({});
  EXPECT_EQ(0x00112233, form->Color());
  EXPECT_EQ(0, MovedCount);
  EXPECT_EQ(0, SkippedCount);
  EXPECT_EQ("move:2 / no move:1", Status());  // a drop of nothing writes no status
}

TEST_F(DropTest, MissingItemStopsTheDropAndKeepsThePreviousStatus) {
  src.Write("first.txt", "1");
  src.Write("later.txt", "2");
  Drop({src / "first.txt"});
  ASSERT_EQ("move:1 / no move:0", Status());
  HDROP drop = plt::MakeDrop({src / "gone.txt", src / "later.txt"});
  SendMessageA(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  plt::Pump();
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(U8("ファイルが見つかりません."), ui.boxes[0].text);
  EXPECT_EQ("PathLeap", ui.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONSTOP), ui.boxes[0].flags);
  EXPECT_EQ("move:1 / no move:0", Status());
  EXPECT_EQ("move:1 / no move:0", form->Label1.Hint());
  EXPECT_EQ("2", ReadFile(src / "later.txt"));  // the rest of the drop is not handled
  EXPECT_EQ("1", ReadFile(dst / "first.txt"));  // earlier moves stay
  EXPECT_EQ(0u, GlobalSize(drop));              // the handle was released on the error path
}

// A path longer than the old 260-byte buffer must not be cut and acted upon: the cut
// path here names another, existing file.
TEST_F(DropTest, LongPathIsReadWholeAndNeverCut) {
  std::string folder(259 - src.Path().size() - 6, 'd');
  src.Write(folder + "\\a.txt", "keep");
  std::string existing = src / (folder + "\\a.txt");
  ASSERT_EQ(259u, existing.size());
  ASSERT_EQ("keep", ReadFile(existing));
  Drop({existing + "_and_more_that_does_not_exist"});
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ("keep", ReadFile(existing));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ("", Status());
}

TEST_F(DropTest, DroppedFolderWithNothingToMove) {
  src.MakeDir("empty");
  Drop({src / "empty"});
  EXPECT_EQ("move:0 / no move:0", Status());
  EXPECT_EQ(dst / "empty\\", LastTargetDir);
}
