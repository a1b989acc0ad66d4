// Typing a new destination folder in place, on real folders.
#include <algorithm>

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "testbed.h"

using namespace pl;
using plt::IsDir;
using plt::PressKey;
using plt::TempDir;
using plt::U8;

class NewDirTest : public plt::StartedFormTest {
 protected:
  // Keys typed while the edit box has the focus.
  void Key(char letter, bool ctrl = true) { PressKey(GetFocus(), letter, ctrl); }
  void Type(const std::wstring& text) {
    form->Edit1.SetText(text);
    plt::Pump();
  }
  bool InMode() const { return form->Edit1.Visible(); }
  // Typed into the edit box as the user types, over what is selected.
  void TypeKeys(const std::wstring& text) {
    for (wchar_t c : text) SendMessageW(form->Edit1.Handle(), WM_CHAR, c, 1);
  }
  // Fitted around the label: nothing of it cut by the edge or the status bar.
  void ExpectFitted() const {
    const int bar = form->StatusBar1.Visible() ? form->StatusBar1.Height() : 0;
    EXPECT_EQ(form->Label1.Height() + 4 + bar, form->ClientHeight());
    EXPECT_LE(form->Label1.Left() + form->Label1.Width() + 2, form->ClientWidth());
    EXPECT_EQ(form->Label1.Caption(), form->Label1.DisplayText());
  }
};

TEST_F(NewDirTest, EnteringStylesTheEditBoxFromTheLabel) {
  form->Label1.SetColor(0x00336699);
  const int clientWidth = form->ClientWidth();
  PressKey(form->Handle(), 'M');
  ASSERT_TRUE(InMode());
  EXPECT_EQ(form->Edit1.Handle(), GetFocus());
  EXPECT_EQ(dst.Path(), form->Edit1.Text());
  DWORD selStart = 0, selEnd = 0;
  SendMessageW(form->Edit1.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
               reinterpret_cast<LPARAM>(&selEnd));
  EXPECT_EQ(0u, selStart);
  EXPECT_EQ(dst.Path().size(), selEnd);
  EXPECT_FALSE(form->Label1.Visible());
  EXPECT_EQ(0x00336699, form->Edit1.Color());
  EXPECT_EQ(std::max(form->Label1.Font().Size() - 6, 9), form->Edit1.Font().Size());
  EXPECT_EQ(0, form->Edit1.Left());
  EXPECT_EQ(0, form->Edit1.Top());
  EXPECT_EQ(clientWidth, form->Edit1.Width());
  EXPECT_EQ(form->Label1.Height() + form->StatusBar1.Height(), form->ClientHeight());
  EXPECT_EQ(L"移動先フォルダを作成・設定(&M)", form->popM->Caption);
  EXPECT_TRUE(form->popZ->Visible);
  for (TMenuItem* i : {form->popG, form->popF, form->popT, form->popD, form->popE, form->popL,
                       form->popO, form->popW, form->popA, form->popH}) {
    EXPECT_FALSE(i->Enabled) << i->Name;
    EXPECT_FALSE(i->Visible) << i->Name;
  }
  for (TMenuItem* i : form->popDn) EXPECT_FALSE(i->Enabled) << i->Name;
  EXPECT_TRUE(form->popB->Visible && form->popX->Enabled);
}

TEST_F(NewDirTest, ConfirmCreatesMissingLevelsAndSetsTheDestination) {
  PressKey(form->Handle(), 'M');
  Type(dst / L"new\\a\\b");
  Key('M');
  EXPECT_FALSE(InMode());
  EXPECT_TRUE(IsDir(dst / L"new\\a\\b"));
  EXPECT_EQ(dst / L"new\\a\\b\\", form->Label1.Caption());
  EXPECT_TRUE(form->Label1.Visible());
  EXPECT_EQ(L"移動先フォルダを作成(&M)", form->popM->Caption);
  EXPECT_FALSE(form->popZ->Visible);
  EXPECT_TRUE(form->popG->Enabled && form->popG->Visible && form->popH->Visible);
  ExpectFitted();  // the longer name is not left cut
  EXPECT_EQ("<absent>", IniValue(dst / L"new\\a\\b\\", "Top"));  // no load, no save
  EXPECT_TRUE(ui.boxes.empty());
}

// The edit box is the label's size less six points, but never below the window's own
// nine points: with a small label it stays readable.
TEST_F(NewDirTest, EditBoxFontNeverBelowTheWindowsOwnSize) {
  // Sizes 14 and 15 give 8 and 9 before the limit, so both end at 9; 16 is the first to rise above
  // it, at 10. Each round leaves with Ctrl+Z, because a second Ctrl+M would confirm instead of
  // entering.
  for (const auto& c : std::vector<std::pair<int, int>>{{9, 9}, {14, 9}, {15, 9}, {16, 10}, {24, 18}}) {
    TFont font = form->Label1.Font();
    font.SetSize(c.first);
    form->Label1.SetFont(font);
    PressKey(form->Handle(), 'M');
    ASSERT_TRUE(InMode());
    EXPECT_EQ(c.second, form->Edit1.Font().Size()) << c.first;
    Key('Z');
    ASSERT_FALSE(InMode());
  }
}

// Surplus backslashes shrink to one, and the prefilled text, which already ends in one, confirms
// to the same folder.
TEST_F(NewDirTest, ExistingFolderBecomesTheDestinationUnchanged) {
  dst.MakeDir(L"there");
  PressKey(form->Handle(), 'M');
  Type(dst / L"there\\\\");
  Key('M');
  EXPECT_EQ(dst / L"there\\", form->Label1.Caption());
  EXPECT_TRUE(plt::ListFiles(dst.Path()).empty());
  PressKey(form->Handle(), 'M');  // the prefilled text confirmed as it is
  Key('M');
  EXPECT_EQ(dst / L"there\\", form->Label1.Caption());
}

// A folder that cannot be made is named in the box, with the system's reason.
TEST_F(NewDirTest, FolderThatCannotBeMadeIsNamedWithTheSystemsReason) {
  dst.Write(L"file", "data");
  struct Case {
    std::wstring typed, folder;
    DWORD error;
  } cases[] = {{dst / L"file", dst / L"file", ERROR_ALREADY_EXISTS},
               {L"file", dst / L"file", ERROR_ALREADY_EXISTS},
               {L"file\\below", dst / L"file\\below", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    ui.boxes.clear();
    PressKey(form->Handle(), 'M');
    Type(c.typed);
    Key('M');
    EXPECT_FALSE(InMode());
    EXPECT_EQ(dst.Path(), form->Label1.Caption());
    EXPECT_EQ("data", plt::ReadFile(dst / L"file"));
    ExpectFitted();
    ASSERT_EQ(1u, ui.boxes.size());
    const std::wstring& box = ui.boxes[0].text;
    EXPECT_EQ(0u, box.find(L"ディレクトリを作成できません.\nフォルダ: " + c.folder + L"\n"));
    // The reason as the system words it, for the error it gave.
    if (c.error) {
      EXPECT_EQ(L"ディレクトリを作成できません.\nフォルダ: " + c.folder + L"\n" + SystemExplanation(c.error), box);
    }
    EXPECT_GT(box.size(), (L"ディレクトリを作成できません.\nフォルダ: " + c.folder + L"\n").size());
  }
}

// A name as a user first types it, over the selected path: below the destination shown,
// never below the program's current folder. A drive or a leading backslash is taken as
// typed. The window is fitted at the end, however long the name.
TEST_F(NewDirTest, NameWithoutADriveIsTakenBelowTheDestinationShown) {
  TempDir current(L"cwd"), elsewhere(L"else");
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  ASSERT_TRUE(SetCurrentDirectoryW(current.Path().c_str()));
  const std::wstring rooted = elsewhere.Path().substr(2);  // "\...\" without "Z:"
  // The second plain name goes below the first, the destination then shown.
  struct Case {
    std::wstring typed, made, caption;
  } cases[] = {{L"newdir", dst / L"newdir\\", dst / L"newdir\\"},
               {L"new2025-a-longer-name\\b", dst / L"newdir\\new2025-a-longer-name\\b\\",
                dst / L"newdir\\new2025-a-longer-name\\b\\"},
               {rooted + L"r", elsewhere / L"r\\", rooted + L"r\\"},
               {elsewhere / L"d", elsewhere / L"d\\", elsewhere / L"d\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    PressKey(form->Handle(), 'M');
    ASSERT_TRUE(InMode());
    TypeKeys(c.typed);  // replaces the whole path, which is selected
    EXPECT_EQ(c.typed, form->Edit1.Text());
    Key('M');
    EXPECT_FALSE(InMode());
    EXPECT_TRUE(IsDir(c.made));
    EXPECT_EQ(c.caption, form->Label1.Caption());
    ExpectFitted();
    EXPECT_TRUE(plt::ListFiles(current.Path()).empty());
    EXPECT_FALSE(IsDir(current / L"newdir"));
  }
  EXPECT_TRUE(ui.boxes.empty());
  SetCurrentDirectoryW(before);
}

// A name that climbs out of the destination, or is spelt with "/", becomes the folder it
// names, spelt in full: the files dropped there go on record under it, and Ctrl+Z takes
// them back.
TEST_F(NewDirTest, AClimbingNameBecomesTheFolderItNamesAndItsDropsComeBack) {
  const std::wstring parent = dst.Path().substr(0, dst.Path().rfind(L'\\', dst.Path().size() - 2) + 1);
  TempDir sibling(L"sib");
  const std::wstring name = sibling.Path().substr(parent.size());
  struct Case {
    std::wstring typed, caption;
  } cases[] = {{L"..\\" + name + L"a", sibling / L"a\\"},
               {L"./b/./c", sibling / L"a\\b\\c\\"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    PressKey(form->Handle(), 'M');
    TypeKeys(c.typed);
    Key('M');
    EXPECT_EQ(c.caption, form->Label1.Caption());
    EXPECT_TRUE(IsDir(c.caption));
    ExpectFitted();
  }
  src.Write(L"x.txt", "x");
  Drop({src / L"x.txt"});
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ("x", plt::ReadFile(sibling / L"a\\b\\c\\x.txt"));
  PressKey(form->Handle(), 'Z');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ("x", plt::ReadFile(src / L"x.txt"));
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_TRUE(ui.boxes.empty());
}

// Cancelling fits the window too: the label is back whole.
TEST_F(NewDirTest, CancelFitsTheWindowAroundTheLabel) {
  PressKey(form->Handle(), 'M');
  EXPECT_EQ(form->Label1.Height() + form->StatusBar1.Height(), form->ClientHeight());
  Key('Z');
  EXPECT_FALSE(InMode());
  ExpectFitted();
  // Outside the mode it changes nothing.
  const int height = form->ClientHeight();
  form->popZClick(nullptr);
  EXPECT_EQ(height, form->ClientHeight());
}

// An empty path makes MakeFolder raise instead of answering false, so this failure does reach the
// box. The label must be back even so, or the window would be stuck in the mode.
TEST_F(NewDirTest, EmptyTextShowsTheErrorAfterTheRestore) {
  PressKey(form->Handle(), 'M');
  Type(L"");
  Key('M');
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ(L"ディレクトリを作成できません.", ui.boxes[0].text);
  EXPECT_FALSE(InMode());
  EXPECT_TRUE(form->Label1.Visible());
  EXPECT_EQ(dst.Path(), form->Label1.Caption());
}

TEST_F(NewDirTest, ShortcutsKeepTheirMeaningInTheEditBox) {
  const TColor back = form->Label1.Color();
  PressKey(form->Handle(), 'M');
  Type(dst / L"typed");
  plt::MessageSpy keys(form->Edit1.Handle(), WM_KEYDOWN, false);
  // These commands are locked during the mode. The checks after the loop look for what they would
  // leave behind: a changed colour, a started program, a colour dialog or a folder dialog.
  for (char locked : {'W', 'G', 'L', 'T', 'A', 'H'}) Key(locked);
  EXPECT_EQ(back, form->Label1.Color());
  EXPECT_TRUE(ui.starts.empty());
  EXPECT_EQ(0, ui.colorDialogs);
  EXPECT_TRUE(ui.browseTitles.empty());
  Key(VK_RETURN, false);
  Key(VK_ESCAPE, false);
  EXPECT_TRUE(InMode());  // Enter and Esc neither confirm nor cancel
  Key('V');
  EXPECT_EQ(1u, ui.boxes.size());
  Key('Z');
  EXPECT_FALSE(InMode());
  EXPECT_FALSE(IsDir(dst / L"typed"));
  EXPECT_EQ(dst.Path(), form->Label1.Caption());
  // The letters pressed with Ctrl, locked ones included, are used up before they reach the edit
  // box as key messages; plain Enter and Esc do arrive there.
  EXPECT_EQ((std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}), keys.commands);
  PressKey(form->Handle(), 'Z');  // outside the mode: nothing
  EXPECT_FALSE(InMode());
  PressKey(form->Handle(), 'M');
  Key('X');
  EXPECT_TRUE(Application.Terminated());
}

// While the folder is typed the window takes no drop, the old way's as little as OLE's: the
// typed text has no effect, and once the mode is cancelled the drop goes to the destination
// as it was.
TEST_F(NewDirTest, DropsDuringTheModeAreRefusedThenGoToTheOldDestination) {
  PressKey(form->Handle(), 'M');
  Type(dst / L"elsewhere");
  src.Write(L"a.txt", "a");
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ("a", plt::ReadFile(src / L"a.txt"));
  EXPECT_EQ(L"ダイアログを閉じてからドロップしてください", form->StatusBar1.PanelText());
  EXPECT_TRUE(InMode());
  PressKey(form->Handle(), 'Z');
  EXPECT_FALSE(InMode());
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ("a", plt::ReadFile(dst / L"a.txt"));
  EXPECT_FALSE(plt::IsDir(dst / L"elsewhere"));
}
