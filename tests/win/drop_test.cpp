// Drops built as the shell builds them, sent to a real form over real temporary trees.
#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;
using plt::U8;

namespace {
std::wstring AnsiUpperCopy(std::wstring s) {
  CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
  return s;
}
using plt::TrimLast;
std::wstring operator+(const TempDir& d, const std::wstring& rel) { return d.Path() + rel; }
}  // namespace

class DropTest : public plt::StartedFormTest {
 protected:
  static std::wstring NoDrive(const std::wstring& path) { return path.substr(3); }  // "C:\"
};

TEST_F(DropTest, FileInTheSourceFolderMatchesWhateverTheCase) {
  src.Write(L"sub\\a.txt", "a");
  Drop({AnsiUpperCopy(src / L"sub\\a.txt")});
  EXPECT_EQ((std::vector<std::wstring>{L"SUB\\A.TXT"}), ListFiles(dst.Path()));
  EXPECT_EQ("a", ReadFile(dst / L"sub\\a.txt"));
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ(Status(), form->Label1.Hint());
  EXPECT_EQ(L"", DropRoot);
}

TEST_F(DropTest, SiblingWithTheSamePrefixLiesElsewhere) {
  const std::wstring sibling = TrimLast(src.Path()) + L"2\\";
  ASSERT_TRUE(plt::WriteFileData(sibling + L"a.txt", ""));
  Drop({sibling + L"a.txt"});
  EXPECT_EQ(L"C:\\", DropRoot);
  EXPECT_TRUE(IsFile(dst + NoDrive(sibling) + L"a.txt"));
  EXPECT_EQ(dst + NoDrive(sibling), LastTargetDir);
  plt::RemoveTree(sibling);
}

TEST_F(DropTest, SourceFolderItselfMovesEverything) {
  src.Write(L"a.txt", "a");
  src.Write(L"x\\y\\b.txt", "b");
  Drop({TrimLast(src.Path())});
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"x\\y\\b.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ(dst.Path(), LastTargetDir);
  EXPECT_EQ(L"move:2 / no move:0", Status());
}

TEST_F(DropTest, FolderFromElsewhereKeepsItsPathBelowTheDrive) {
  TempDir other(L"other");
  other.Write(L"pics\\p1.jpg", "1");
  other.Write(L"pics\\2003\\p2.jpg", "2");
  Drop({other / L"pics"});
  EXPECT_EQ(L"C:\\", DropRoot);
  const std::wstring base = dst.Path() + NoDrive(other.Path()) + L"pics\\";
  EXPECT_EQ("1", ReadFile(base + L"p1.jpg"));
  EXPECT_EQ("2", ReadFile(base + L"2003\\p2.jpg"));
  EXPECT_EQ(base, LastTargetDir);
}

TEST_F(DropTest, SeveralItemsCountOnAndCollisionShowsTheNotice) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "new");
  src.Write(L".hidden", "dot");
  dst.Write(L"b.txt", "old");
  form->Label1.SetColor(0x00112233);
  Drop({src / L"a.txt", src / L"b.txt", src / L".hidden"});
  EXPECT_EQ(L"move:2 / no move:1", Status());
  // The tooltip names the file not moved, and why.
  EXPECT_EQ(Status() + L"\n" + uitext::T(uitext::kWhyExists) + (src / L"b.txt"), form->Label1.Hint());
  EXPECT_EQ("old", ReadFile(dst / L"b.txt"));
  EXPECT_EQ("new", ReadFile(src / L"b.txt"));
  EXPECT_EQ("dot", ReadFile(dst / L".hidden"));  // dropped on its own, a dot name moves
  EXPECT_EQ(0x00EEDDCC, form->Color());
  // The next drop clears the notice at once.
  Drop({});
  EXPECT_EQ(0x00112233, form->Color());
  EXPECT_EQ(0, MovedCount);
  EXPECT_EQ(0, SkippedCount);
  EXPECT_EQ(L"move:2 / no move:1", Status());  // a drop of nothing writes no status
}

// A missing item stops the drop: the box says why, and the status shows the drop's counts
// so far with the word that it failed.
TEST_F(DropTest, MissingItemStopsTheDropAndTheStatusSaysItFailed) {
  src.Write(L"first.txt", "1");
  src.Write(L"later.txt", "2");
  Drop({src / L"first.txt"});
  ASSERT_EQ(L"move:1 / no move:0", Status());
  HDROP drop = plt::MakeDrop({src / L"gone.txt", src / L"later.txt"});
  SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
  EXPECT_TRUE(plt::WaitForDrops());
  ASSERT_EQ(1u, ui.boxes.size());
  // The message on the first line, the file whose move was refused below it, the
  // system's explanation, and that the rest of the drop was not moved.
  EXPECT_EQ(0u, ui.boxes[0].text.find(L"ファイルが見つかりません.\n" + (src / L"gone.txt") + L"\n"));
  EXPECT_EQ(L"この後の項目は移動していません。",
            ui.boxes[0].text.substr(ui.boxes[0].text.rfind(L'\n') + 1));
  EXPECT_EQ(L"PathLeap", ui.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONSTOP), ui.boxes[0].flags);
  // The counts of this drop so far, and that it ended in a refusal, on its first item too,
  // with what it left untried.
  EXPECT_EQ(L"move:0 / no move:0 (エラー: 残り 1 件)", Status());
  EXPECT_EQ(Status(), form->Label1.Hint());
  EXPECT_EQ("2", ReadFile(src / L"later.txt"));  // the rest of the drop is not handled
  EXPECT_EQ("1", ReadFile(dst / L"first.txt"));  // earlier moves stay
  EXPECT_EQ(0u, GlobalSize(drop));              // the handle was released on the error path
}

// A path longer than the old 260-character buffer must not be cut and acted upon: the cut
// path here names another, existing file.
TEST_F(DropTest, LongPathIsReadWholeAndNeverCut) {
  std::wstring folder(259 - src.Path().size() - 6, L'd');
  src.Write(folder + L"\\a.txt", "keep");
  std::wstring existing = src / (folder + L"\\a.txt");
  ASSERT_EQ(259u, existing.size());
  ASSERT_EQ("keep", ReadFile(existing));
  Drop({existing + L"_and_more_that_does_not_exist"});
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ("keep", ReadFile(existing));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ(L"move:0 / no move:0 (エラー)", Status());  // refused on its first item
}

TEST_F(DropTest, DroppedFolderWithNothingToMove) {
  src.MakeDir(L"empty");
  Drop({src / L"empty"});
  EXPECT_EQ(L"move:0 / no move:0", Status());
  EXPECT_EQ(dst / L"empty\\", LastTargetDir);
}

// While a box of the program is open, a drop moves nothing. The real error box is used
// here: a timer sends the drop while it is up, then closes it.
TEST_F(DropTest, DropWhileTheRealErrorBoxIsOpenMovesNothing) {
  static HWND window;
  static std::wstring arriving;
  static bool boxSeen;
  window = form->Handle();
  arriving = src / L"during.txt";
  boxSeen = false;
  src.Write(L"during.txt", "during");
  SetUi(nullptr);
  plt::InModalLoop whileOpen(form->Handle(), [] {
    HWND box = FindWindowW(L"#32770", L"PathLeap");
    boxSeen = box != nullptr;
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(plt::MakeDrop({arriving})), 0);
    if (box) SendMessageW(box, WM_COMMAND, IDOK, 0);
  });
  Drop({src / L"missing.txt"});  // raises the error box
  SetUi(&ui);
  EXPECT_TRUE(boxSeen);
  EXPECT_EQ("during", ReadFile(src / L"during.txt"));
  EXPECT_FALSE(IsFile(dst / L"during.txt"));
  // Once the box is closed, drops are taken again.
  Drop({src / L"during.txt"});
  EXPECT_EQ("during", ReadFile(dst / L"during.txt"));
}

// The real colour dialog, opened with its key: a drop that arrives while it is up moves
// nothing; the dialog is closed by the test.
TEST_F(DropTest, DropWhileTheRealColourDialogIsOpenMovesNothing) {
  static HWND window;
  static std::wstring arriving;
  static bool dialogSeen;
  window = form->Handle();
  arriving = src / L"during.txt";
  dialogSeen = false;
  src.Write(L"during.txt", "during");
  const TColor before = form->Label1.Color();
  SetUi(nullptr);
  plt::InModalLoop whileOpen(form->Handle(), [] {
    HWND dialog = nullptr;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w;
         w = FindWindowExW(nullptr, w, L"#32770", nullptr))
      if (GetWindow(w, GW_OWNER) == window && IsWindowVisible(w)) dialog = w;
    dialogSeen = dialog != nullptr;
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(plt::MakeDrop({arriving})), 0);
    if (dialog) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  plt::PressKey(form->Handle(), 'L');
  SetUi(&ui);
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(before, form->Label1.Color());
  EXPECT_EQ("during", ReadFile(src / L"during.txt"));
  EXPECT_FALSE(IsFile(dst / L"during.txt"));
  Drop({src / L"during.txt"});
  EXPECT_EQ("during", ReadFile(dst / L"during.txt"));
}

// The same for a dialog: a drop that arrives while the folder chooser is open is ignored.
TEST_F(DropTest, DropWhileADialogIsOpenMovesNothing) {
  struct DroppingUi : plt::RecordingUi {
    HWND window = nullptr;
    std::wstring path;
    PIDLIST_ABSOLUTE BrowseFolder(BROWSEINFOW& info) override {
      SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(plt::MakeDrop({path})), 0);
      return RecordingUi::BrowseFolder(info);
    }
  } dropping;
  dropping.window = form->Handle();
  dropping.path = src / L"x.txt";
  src.Write(L"x.txt", "x");
  SetUi(&dropping);
  plt::PressKey(form->Handle(), 'T');
  SetUi(&ui);
  EXPECT_EQ(1u, dropping.browseTitles.size());
  EXPECT_EQ("x", ReadFile(src / L"x.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
}
