// Files held over the window through OLE, as a file manager's drag brings them: the window
// shows where they would go while they are held, answers the cursor truthfully, and a drop
// does exactly what the old way's drop does.
#include "platform/fs/pathtext.h"
#include "platform/text.h"
#include "platform/ui_seam.h"
#include "rules/pathrules.h"
#include "files_object.h"
#include "fsutil.h"
#include "testbed.h"

using namespace pl;
using plt::FilesObject;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

namespace {

constexpr DWORD kAll = DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK;

}  // namespace

class DropTargetTest : public plt::StartedFormTest {
 protected:
  void SetUp() override {
    StartedFormTest::SetUp();
    ui.browseAnswers.clear();
    target = form->DropTarget();
    ASSERT_NE(nullptr, target);
  }
  // A drag as a source drives it: over the window, moved about, then left or dropped.
  DWORD Enter(IDataObject& data, DWORD allowed = kAll) {
    DWORD effect = allowed;
    EXPECT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, {200, 150}, &effect));
    return effect;
  }
  DWORD Over(DWORD allowed = kAll) {
    DWORD effect = allowed;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON, {201, 151}, &effect));
    return effect;
  }
  DWORD DropOn(IDataObject& data, DWORD allowed = kAll) {
    DWORD effect = allowed;
    EXPECT_EQ(S_OK, target->Drop(&data, 0, {201, 151}, &effect));
    EXPECT_TRUE(plt::WaitForDrops());
    return effect;
  }
  IDropTarget* target = nullptr;
};

// The window is registered as a drop target once it is up.
TEST_F(DropTargetTest, WindowIsRegistered) {
  ASSERT_TRUE(plt::PumpUntil([&] {
    return RegisterDragDrop(form->Handle(), target) == DRAGDROP_E_ALREADYREGISTERED;
  }));
}

// While files are held: the target folder of the first item (a folder: the folder it would
// become) and how many are held; the tooltip has the whole path; an item from outside the
// source folder is marked, with its deep target. Leaving brings back what was shown.
TEST_F(DropTargetTest, HeldFilesShowWhereTheyWouldGo) {
  TempDir outside(L"outside");
  src.Write(L"a\\x.txt", "x");
  src.Write(L"t\\y.txt", "y");
  outside.Write(L"o\\z.txt", "z");
  const std::wstring outsideRelative = (outside / L"o\\z.txt").substr(3);  // below the drive's root
  struct Case {
    std::vector<std::wstring> paths;
    std::wstring status, hint;
  };
  const std::vector<Case> cases{
      {{src / L"a\\x.txt"}, L"移動先: " + (dst / L"a\\") + L" (1 件)", L"移動先: " + (dst / L"a\\x.txt")},
      {{src / L"t", src / L"a\\x.txt", src / L"a"}, L"移動先: " + (dst / L"t\\") + L" (3 件)",
       L"移動先: " + (dst / L"t\\")},
      {{outside / L"o\\z.txt"},
       L"移動元フォルダの外から 移動先: " + ExtractFilePath(dst.Path() + outsideRelative) + L" (1 件)",
       L"移動先: " + dst.Path() + outsideRelative + L"\n移動元フォルダの外から: " + (outside / L"o\\z.txt")}};
  const std::wstring status = Status(), hint = form->Label1.Hint();
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.paths[0]));
    FilesObject data(c.paths);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Enter(data));
    EXPECT_EQ(c.status, Status());
    EXPECT_EQ(c.hint, form->Label1.Hint());
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Over());
    EXPECT_EQ(S_OK, target->DragLeave());
    EXPECT_EQ(status, Status());
    EXPECT_EQ(hint, form->Label1.Hint());
  }
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ("x", ReadFile(src / L"a\\x.txt"));
}

// A drop through OLE is the old way's drop: the same moves, counts and record. The source
// is told the files were copied (or, where it allows no copy, that nothing was done), so
// that it never deletes what the window may still be moving; a source allowing only a copy
// (an X11 program under Wine) has its files copied, as Windows copies them.
TEST_F(DropTargetTest, DropMovesAsTheOldWayDoes) {
  const DWORD width = static_cast<DWORD>(form->Width());
  struct Case {
    DWORD allowed, cursor, told;
  };
  for (const Case& c : {Case{kAll, DROPEFFECT_MOVE, DROPEFFECT_COPY},
                        Case{DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY},
                        Case{DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE, DROPEFFECT_NONE}}) {
    SCOPED_TRACE(c.allowed);
    const bool copies = c.cursor == DROPEFFECT_COPY;
    const std::wstring counts = copies ? L"copy:2 / no copy:0" : L"move:2 / no move:0";
    src.Write(L"d\\a.txt", "a");
    src.Write(L"d\\s\\b.txt", "b");
    FilesObject data({src / L"d"});
    EXPECT_EQ(c.cursor, Enter(data, c.allowed));
    EXPECT_EQ(c.cursor, Over(c.allowed));
    EXPECT_EQ(c.told, DropOn(data, c.allowed));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(counts, Status());
    EXPECT_EQ("a", ReadFile(dst / L"d\\a.txt"));
    EXPECT_EQ("b", ReadFile(dst / L"d\\s\\b.txt"));
    EXPECT_EQ(copies, IsFile(src / L"d\\a.txt"));
    EXPECT_EQ(counts, form->Label1.Hint().substr(0, 18));
    plt::RemoveTree(src / L"d");
    plt::RemoveTree(dst / L"d");
  }
  EXPECT_EQ(width, static_cast<DWORD>(form->Width()));
  // Each drop is on record as the old way's are.
  const std::string record = "\n" + ReadFile(form->RecordPath());
  size_t drops = 0;
  for (size_t at = record.find("\ndrop\t"); at != std::string::npos; at = record.find("\ndrop\t", at + 1)) ++drops;
  EXPECT_EQ(3u, drops);
}

// The cursor says no drop while one of the program's dialogs is open or a folder is being
// made, and a drop then moves nothing.
TEST_F(DropTargetTest, NoDropUnderADialogOrWhileMakingAFolder) {
  src.Write(L"a.txt", "a");
  FilesObject data({src / L"a.txt"});
  DWORD underDialog = 99, dropUnderDialog = 99;
  ui.whileColorDialogOpen = [&] {
    underDialog = Enter(data);
    dropUnderDialog = DropOn(data);
  };
  plt::PressKey(form->Handle(), 'L');
  ui.whileColorDialogOpen = nullptr;
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), underDialog);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), dropUnderDialog);
  EXPECT_TRUE(IsFile(src / L"a.txt"));
  plt::PressKey(form->Handle(), 'M');
  ASSERT_TRUE(form->Edit1.Visible());
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Enter(data));
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), DropOn(data));
  plt::PressKey(form->Handle(), 'Z');
  EXPECT_FALSE(form->Edit1.Visible());
  EXPECT_TRUE(IsFile(src / L"a.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  // Once both are over, the same drag is taken.
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Enter(data));
  DropOn(data);
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
}

// What a drag may bring: no files, a hundred thousand, names outside the code page, paths
// past 260 characters. Nothing breaks, nothing moves until a drop, and the window's own
// texts come back when the drag leaves.
TEST_F(DropTargetTest, OddDragsBreakNothing) {
  const std::wstring status = Status(), hint = form->Label1.Hint();
  FilesObject none({}, false);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Enter(none));
  EXPECT_EQ(status, Status());
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), DropOn(none));
  FilesObject empty({});
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Enter(empty));
  EXPECT_EQ(S_OK, target->DragLeave());
  std::vector<std::wstring> many;
  for (int i = 0; i < 100000; ++i) many.push_back(src / (L"n" + std::to_wstring(i) + L".txt"));
  FilesObject lots(many);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Enter(lots));
  EXPECT_EQ(L"移動先: " + dst.Path() + L" (100,000 件)", Status());
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_EQ(status, Status());
  EXPECT_EQ(hint, form->Label1.Hint());
  // A Korean name, twelve folders deep: past 260 characters.
  std::wstring deep = L"d";
  for (int i = 0; i < 12; ++i) deep += L"\\" + std::wstring(20, static_cast<wchar_t>(L'a' + i));
  const std::wstring name = deep + L"\\한국어.txt";
  ASSERT_GT((src / name).size(), 260u);
  src.Write(name, "k");
  FilesObject deepOne({src / name});
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Enter(deepOne));
  EXPECT_EQ(L"移動先: " + (dst / name), form->Label1.Hint());
  DropOn(deepOne);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ("k", ReadFile(L"\\\\?\\" + (dst / name)));
}

// A drag from a Linux program under Wine (X11's drag and drop, as a Linux file manager
// drags) reaches the drop target: offered as a copy only, it is taken as one, the window
// shows where the file would be copied while it is held, and the drop copies it.
TEST_F(DropTargetTest, DragFromALinuxProgramReachesTheDropTarget) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring helper = ExtractFilePath(self) + L"..\\native\\xdnd_drag";
  if (!IsFile(helper)) GTEST_SKIP() << "the native build's xdnd_drag is not there";
  ASSERT_TRUE(plt::PumpUntil([&] {
    return RegisterDragDrop(form->Handle(), target) == DRAGDROP_E_ALREADYREGISTERED;
  }));
  src.Write(L"x\\a.txt", "a");
  TempDir work(L"xdnd");
  const std::wstring result = work / L"result", go = work / L"go";
  // The window's title is the source folder: its last part names this window alone.
  std::wstring title = src.Path().substr(0, src.Path().size() - 1);
  title = title.substr(title.rfind(L'\\') + 1);
  const std::wstring before = Status();
  plt::FolderChanges written(work.Path());  // the helper writes its result by a rename
  plt::StartUnix(plt::UnixPath(FullPath(helper)) + " " + ToUtf8(title) + " " + plt::UnixPath(result) +
                 " " + plt::UnixPath(go) + " " + plt::UnixPath(src / L"x\\a.txt"));
  ASSERT_TRUE(written.PumpUntil([&] { return IsFile(result); }, 20000)) << "no answer over the window";
  EXPECT_EQ("status 1 XdndActionCopy\n", ReadFile(result));
  EXPECT_EQ(L"コピー先: " + (dst / L"x\\") + L" (1 件)", Status());
  plt::WriteFileData(go, "");
  ASSERT_TRUE(written.PumpUntil([&] { return ReadFile(result) == "finished\n"; }, 20000));
  ASSERT_TRUE(plt::PumpUntil([&] { return IsFile(dst / L"x\\a.txt"); }));
  EXPECT_TRUE(plt::WaitForDrops());
  EXPECT_EQ("a", ReadFile(dst / L"x\\a.txt"));
  EXPECT_EQ("a", ReadFile(src / L"x\\a.txt"));
  for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
  EXPECT_EQ(L"copy:1 / no copy:0", Status());
  EXPECT_NE(before, Status());
}
