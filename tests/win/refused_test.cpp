// While the window takes no drop (a dialog or box of the program open, a folder being
// made), files held over it are told so, the cursor shows no drop, and a drop that comes
// all the same, through OLE or the old way, is refused with the same words.
#include "files_object.h"
#include "platform/text.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::FilesObject;
using plt::kAllEffects;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;

namespace {
const std::wstring kCloseFirst = L"ダイアログを閉じてからドロップしてください";
}  // namespace

class RefusedDropTest : public plt::StartedFormTest {
 protected:
  void SetUp() override {
    StartedFormTest::SetUp();
    target = form->DropTarget();
    src.Write(L"a.txt", "a");
  }
  DWORD Enter(IDataObject& data) {
    DWORD effect = kAllEffects;
    EXPECT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON, {200, 150}, &effect));
    return effect;
  }
  DWORD Over() {
    DWORD effect = kAllEffects;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON, {201, 151}, &effect));
    return effect;
  }
  DWORD DropOn(IDataObject& data) {
    DWORD effect = kAllEffects;
    EXPECT_EQ(S_OK, target->Drop(&data, 0, {201, 151}, &effect));
    EXPECT_TRUE(plt::WaitForDrops());
    return effect;
  }
  std::wstring Hint() const { return form->Label1.Hint(); }
  IDropTarget* target = nullptr;
};

// Under the colour dialog: the held text says to close it first and the cursor shows no
// drop; leaving brings back what was shown; letting go moves nothing and says why.
TEST_F(RefusedDropTest, UnderTheColourDialog) {
  FilesObject data({src / L"a.txt"});
  const std::wstring status = Status(), hint = Hint();
  struct Seen {
    bool modal = false;
    DWORD cursor = 99, over = 99, told = 99;
    std::wstring held, heldHint, left, leftHint, dropped;
  } seen;
  ui.whileColorDialogOpen = [&] {
    seen.modal = ModalOpen();
    seen.cursor = Enter(data);
    seen.held = Status();
    seen.heldHint = Hint();
    seen.over = Over();
    EXPECT_EQ(S_OK, target->DragLeave());
    seen.left = Status();
    seen.leftHint = Hint();
    Enter(data);
    seen.told = DropOn(data);
    seen.dropped = Status();
  };
  plt::PressKey(form->Handle(), 'L');
  ui.whileColorDialogOpen = nullptr;
  ASSERT_EQ(1, ui.colorDialogs);
  EXPECT_TRUE(seen.modal);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), seen.cursor);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), seen.over);
  EXPECT_EQ(kCloseFirst, seen.held);
  EXPECT_EQ(kCloseFirst, seen.heldHint);
  EXPECT_EQ(status, seen.left);
  EXPECT_EQ(hint, seen.leftHint);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), seen.told);
  EXPECT_EQ(kCloseFirst, seen.dropped);
  EXPECT_EQ(kCloseFirst, Status());  // still there once the dialog is closed
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_TRUE(ui.boxes.empty());
}

// A drop the old way under the dialog is refused in the status bar, not passed over.
TEST_F(RefusedDropTest, TheOldWayUnderTheColourDialog) {
  src.Write(L"b.txt", "b");
  plt::DropFiles(form->Handle(), {src / L"b.txt"});
  ASSERT_EQ(L"move:1 / no move:0", Status());
  std::wstring during;
  ui.whileColorDialogOpen = [&] {
    plt::SendDrop(form->Handle(), {src / L"a.txt"});
    EXPECT_TRUE(plt::WaitForDrops());
    during = Status();
  };
  plt::PressKey(form->Handle(), 'L');
  ui.whileColorDialogOpen = nullptr;
  EXPECT_EQ(kCloseFirst, during);
  EXPECT_EQ(kCloseFirst, Hint());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_FALSE(IsFile(dst / L"a.txt"));
  // Once it is closed, the same drop is taken.
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  EXPECT_EQ(L"move:1 / no move:0", Status());
}

// A dialog that opens while files are held: the held text follows what a drop would do
// now, and when the drag leaves, what was shown before comes back.
TEST_F(RefusedDropTest, TheHeldTextFollowsTheDialog) {
  FilesObject data({src / L"a.txt"});
  const std::wstring status = Status(), hint = Hint();
  const std::wstring heldHere = L"移動先: " + dst.Path() + L" (1 件)";
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Enter(data));
  EXPECT_EQ(heldHere, Status());
  DWORD underDialog = 99;
  std::wstring heldUnderDialog;
  ui.whileColorDialogOpen = [&] {
    underDialog = Over();
    heldUnderDialog = Status();
  };
  plt::PressKey(form->Handle(), 'L');
  ui.whileColorDialogOpen = nullptr;
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), underDialog);
  EXPECT_EQ(kCloseFirst, heldUnderDialog);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Over());
  EXPECT_EQ(heldHere, Status());
  EXPECT_EQ(L"移動先: " + (dst / L"a.txt"), Hint());
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_EQ(status, Status());
  EXPECT_EQ(hint, Hint());
}

// In the creation mode: held files are told the same, and a drop the old way is refused
// with those words; the mode and the typed text stay, and the file stays where it was.
TEST_F(RefusedDropTest, InTheCreationMode) {
  FilesObject data({src / L"a.txt"});
  plt::PressKey(form->Handle(), 'M');
  ASSERT_TRUE(form->Edit1.Visible());
  form->Edit1.SetText(dst / L"typed");
  const std::wstring status = Status();
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Enter(data));
  EXPECT_EQ(kCloseFirst, Status());
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_EQ(status, Status());
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ(kCloseFirst, Status());
  EXPECT_TRUE(form->Edit1.Visible());
  EXPECT_EQ(dst / L"typed", form->Edit1.Text());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_FALSE(plt::IsDir(dst / L"typed"));
  plt::PressKey(form->Handle(), 'Z');
  ASSERT_FALSE(form->Edit1.Visible());
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
}

// The same words in English under an English locale.
TEST_F(RefusedDropTest, InEnglish) {
  struct English {
    English() { uitext::SetJapaneseForTesting(0); }
    ~English() { uitext::SetJapaneseForTesting(-1); }
  } english;
  plt::PressKey(form->Handle(), 'M');
  ASSERT_TRUE(form->Edit1.Visible());
  plt::DropFiles(form->Handle(), {src / L"a.txt"});
  EXPECT_EQ(L"Close the dialog first to drop here", Status());
  FilesObject data({src / L"a.txt"});
  Enter(data);
  EXPECT_EQ(L"Close the dialog first to drop here", Status());
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
}
