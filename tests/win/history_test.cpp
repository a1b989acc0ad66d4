// The history window on a real window, real files and real journals, driven by its keys:
// its rows and their states, a drop of any place taken back, a search for where a name
// went, the rest of a stopped drop moved, the destination opened, and journals that cannot
// be read.
#include <windows.h>
#include <commctrl.h>

#include "mainform/HistoryWindow.h"
#include "platform/uitext.h"
#include "record_fixture.h"

using namespace pl;
using plt::IsFile;
using plt::TempDir;
using namespace plt::records;

namespace {

std::wstring Cell(HWND list, int row, int column) {
  wchar_t text[2048] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 2048;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

int RowsOf(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

class HistoryTest : public RecordTest {
 protected:
  // Ctrl+Y in the main window, then the journals read through.
  HistoryWindow& OpenHistory() {
    plt::PressKey(form->Handle(), 'Y');
    HistoryWindow* h = form->History();
    EXPECT_TRUE(h && h->IsOpen());
    WaitRead();
    return *h;
  }
  void WaitRead() {
    EXPECT_TRUE(plt::PumpUntil([&] { return !form->History()->Reading(); }));
  }
  HWND List() const { return form->History()->Item(HistoryWindow::kList); }
  HWND Entries() const { return form->History()->Item(HistoryWindow::kEntries); }
  std::wstring At(int row, int column) const { return Cell(List(), row, column); }
  void Select(int row) {
    SetFocus(List());
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    plt::Pump();
  }
  // Alt and a button's letter, as the keyboard sends it to the control that has the keys.
  void Letter(wchar_t letter) {
    PostMessageW(GetFocus(), WM_SYSCHAR, letter, 1 << 29);
    plt::Pump();
  }
  void Key(WPARAM key) {
    plt::PressKey(GetFocus(), static_cast<char>(key), false);
  }
  // A tree of `n` files below src\t.
  void MakeTree(int n) {
    for (int i = 0; i < n; ++i)
      src.Write(L"t\\d" + Num(i / 10) + L"\\f" + Num(i) + L".txt", "x");
  }
  // A drop of the tree, stopped by Esc just before the file of that number moves.
  void DropStoppedAt(int file) {
    plt::WorkerHold hold([&](const std::wstring& source) {
      return source.size() > 4 && source.find(L"\\f" + Num(file) + L".txt") != std::wstring::npos;
    });
    plt::SendDrop(form->Handle(), {src / L"t"});
    ASSERT_TRUE(hold.WaitReached());
    plt::PressKey(form->Handle(), VK_ESCAPE, false);
    ASSERT_TRUE(plt::WaitForDrops());
  }
  // A journal of that id as another program, or an earlier version, left it.
  void Plant(const std::wstring& id, const std::string& text) {
    HANDLE f = CreateFileW((Journals() + id + L".log").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    DWORD written = 0;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(f);
  }
  std::wstring ArgsOf(const TempDir& s, const TempDir& d) const {
    return L"/F" + s.Path() + L" /T" + d.Path();
  }
  TempDir src2{L"src2"}, dst2{L"dst2"};
};

}  // namespace

// Three drops of two folder pairs, one stopped: newest first, with when, what, where and
// the state of each; the main window goes on taking drops while the history is open.
TEST_F(HistoryTest, RowsOfEveryFolderPairNewestFirstWithTheirStates) {
  src.Write(L"a1.txt", "1");
  src.Write(L"a2.txt", "2");
  Drop({src / L"a1.txt", src / L"a2.txt"});
  Restart(ArgsOf(src, dst2));
  MakeTree(40);
  DropStoppedAt(17);
  const int stoppedAt = MovedCount;
  Restart(Args());
  src.Write(L"b.txt", "b");
  Drop({src / L"b.txt"});
  HistoryWindow& h = OpenHistory();
  ASSERT_EQ(3, RowsOf(List()));
  EXPECT_EQ(3u, h.RowCount());
  EXPECT_EQ(uitext::kHistoryTitle.ja, h.Text());
  EXPECT_EQ(L"移動 1 件 / 移動せず 0 件 / 残し 0 件 (全 1 件)", At(0, 1));
  EXPECT_EQ(L"移動済み", At(0, 4));
  EXPECT_EQ(L"移動 " + Num(stoppedAt) + L" 件 / 移動せず 0 件 / 残し 0 件", At(1, 1).substr(0, At(1, 1).find(L" (")));
  EXPECT_EQ(L"中止", At(1, 4));
  EXPECT_EQ(dst2.Path(), At(1, 3));
  EXPECT_EQ(L"移動 2 件 / 移動せず 0 件 / 残し 0 件 (全 2 件)", At(2, 1));
  EXPECT_EQ(L"移動済み", At(2, 4));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(src.Path(), At(row, 2));
  EXPECT_EQ(dst.Path(), At(0, 3));
  // When: the date and time of each, newest first.
  EXPECT_EQ(19u, At(0, 0).size());
  EXPECT_GE(At(0, 0), At(1, 0));
  EXPECT_GE(At(1, 0), At(2, 0));
  // Still taking drops: the new one comes at the top once it has ended.
  src.Write(L"c.txt", "c");
  Drop({src / L"c.txt"});
  EXPECT_EQ(L"move:1 / no move:0", Status());
  WaitRead();
  EXPECT_EQ(4, RowsOf(List()));
  EXPECT_EQ(L"移動 1 件 / 移動せず 0 件 / 残し 0 件 (全 1 件)", At(0, 1));
}

TEST_F(HistoryTest, EnglishColumnsStatesAndButtons) {
  uitext::SetJapaneseForTesting(0);
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  HistoryWindow& h = OpenHistory();
  EXPECT_EQ(L"Move history", h.Text());
  EXPECT_EQ(L"1 moved, 0 not moved, 0 left (of 1)", At(0, 1));
  EXPECT_EQ(L"moved", At(0, 4));
  EXPECT_EQ(L"&Undo", WindowText(h.Item(HistoryWindow::kUndo)));
  EXPECT_EQ(L"Move the &rest", WindowText(h.Item(HistoryWindow::kRest)));
  EXPECT_EQ(L"&Open the destination", WindowText(h.Item(HistoryWindow::kOpen)));
  EXPECT_EQ(L"Open the &log", WindowText(h.Item(HistoryWindow::kLog)));
  uitext::SetJapaneseForTesting(-1);
}

// The middle of three drops goes back alone, from its row; its row shows the undo under
// way, then its outcome.
TEST_F(HistoryTest, TheMiddleDropTakenBackAloneWithItsProgressInItsRow) {
  for (const wchar_t* name : {L"a.txt", L"b1.txt", L"b2.txt", L"c.txt"}) src.Write(name, "x");
  Drop({src / L"a.txt"});
  Drop({src / L"b1.txt", src / L"b2.txt"});
  Drop({src / L"c.txt"});
  OpenHistory();
  ASSERT_EQ(3, RowsOf(List()));
  Select(1);
  {
    plt::WorkerHold hold([&](const std::wstring& path) {
      return path.find(L"b1.txt") != std::wstring::npos;
    });
    Letter(L'u');
    ASSERT_TRUE(hold.WaitReached());
    EXPECT_TRUE(plt::PumpUntil([&] { return At(1, 4).rfind(L"元に戻しています ", 0) == 0; }));
    EXPECT_FALSE(IsWindowEnabled(form->History()->Item(HistoryWindow::kUndo)));
    hold.Release();
    ASSERT_TRUE(plt::WaitForDrops());
  }
  WaitRead();
  EXPECT_TRUE(ui.boxes.empty());  // of this window's folders: nothing asked
  EXPECT_TRUE(IsFile(src / L"b1.txt"));
  EXPECT_TRUE(IsFile(src / L"b2.txt"));
  EXPECT_TRUE(IsFile(dst / L"a.txt"));
  EXPECT_TRUE(IsFile(dst / L"c.txt"));
  // What came back, named as the undo item names a drop.
  EXPECT_EQ(L"undo:2 / no undo:0  " + NamedDrop(JournalNames()[1], 2), Status());
  EXPECT_EQ(L"元に戻した", At(1, 4));
  EXPECT_EQ(L"移動済み", At(0, 4));
  EXPECT_EQ(L"移動済み", At(2, 4));
  Select(1);
  EXPECT_FALSE(IsWindowEnabled(form->History()->Item(HistoryWindow::kUndo)));
}

// A drop of another folder pair is named and asked about; No moves nothing, Yes takes it
// back with the checks undo always makes.
TEST_F(HistoryTest, ADropOfOtherFoldersIsNamedAndAskedFirst) {
  src.Write(L"o1.txt", "1");
  src.Write(L"o2.txt", "2");
  Restart(ArgsOf(src, dst2));
  Drop({src / L"o1.txt", src / L"o2.txt"});
  Restart(Args());
  OpenHistory();
  ASSERT_EQ(1, RowsOf(List()));
  Select(0);
  ui.boxAnswers = {IDNO};
  Letter(L'u');
  ASSERT_TRUE(plt::WaitForDrops());
  ASSERT_EQ(1u, ui.boxes.size());
  const std::wstring& text = ui.boxes[0].text;
  EXPECT_NE(std::wstring::npos, text.find(L"元に戻しますか")) << ToUtf8(text);
  EXPECT_NE(std::wstring::npos, text.find(L"日時: " + At(0, 0))) << ToUtf8(text);
  EXPECT_NE(std::wstring::npos, text.find(L"ファイル: 2 件")) << ToUtf8(text);
  EXPECT_NE(std::wstring::npos, text.find(L"移動元: " + src.Path())) << ToUtf8(text);
  EXPECT_NE(std::wstring::npos, text.find(L"移動先: " + dst2.Path())) << ToUtf8(text);
  EXPECT_EQ(UINT(MB_YESNO | MB_ICONQUESTION), ui.boxes[0].flags);
  EXPECT_TRUE(IsFile(dst2 / L"o1.txt"));
  EXPECT_TRUE(IsFile(dst2 / L"o2.txt"));
  EXPECT_EQ(0u, Count(LogLines(), "undo\t"));
  // Yes: back, but not a file changed since it moved.
  dst2.Write(L"o2.txt", "changed since");
  ui.boxAnswers = {IDYES};
  Letter(L'u');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(2u, ui.boxes.size());
  EXPECT_TRUE(IsFile(src / L"o1.txt"));
  EXPECT_FALSE(IsFile(src / L"o2.txt"));
  EXPECT_EQ(0u, Status().rfind(L"undo:1 / no undo:1  ", 0)) << ToUtf8(Status());
  EXPECT_NE(std::wstring::npos, Status().find(L"2 件 → " + LastName(dst2.Path()))) << ToUtf8(Status());
  WaitRead();
  EXPECT_EQ(L"一部を元に戻した", At(0, 4));
}

// Where did it go: the rows of the drops that moved a name, and for the one selected the
// entries with their source and target.
TEST_F(HistoryTest, ASearchShowsTheDropsThatMovedTheNameAndTheirEntries) {
  src.Write(L"one\\Report.txt", "1");
  src.Write(L"one\\other.txt", "1");
  src.Write(L"two\\report.txt", "2");
  src.Write(L"three.txt", "3");
  Drop({src / L"one"});
  Drop({src / L"three.txt"});
  Drop({src / L"two"});
  HistoryWindow& h = OpenHistory();
  ASSERT_EQ(3, RowsOf(List()));
  SetWindowTextW(h.Item(HistoryWindow::kSearch), L"REPO");
  WaitRead();
  ASSERT_EQ(2, RowsOf(List()));
  const std::wstring firstWhen = At(0, 0);
  Select(0);
  ASSERT_EQ(1, RowsOf(Entries()));
  EXPECT_EQ(src / L"two\\report.txt", Cell(Entries(), 0, 0));
  EXPECT_EQ(dst / L"two\\report.txt", Cell(Entries(), 0, 1));
  EXPECT_EQ(L"移動", Cell(Entries(), 0, 2));
  Select(1);
  ASSERT_EQ(1, RowsOf(Entries()));
  EXPECT_EQ(src / L"one\\Report.txt", Cell(Entries(), 0, 0));
  EXPECT_EQ(dst / L"one\\Report.txt", Cell(Entries(), 0, 1));
  // A folder's own name is found too; the folders of the pair are not.
  SetWindowTextW(h.Item(HistoryWindow::kSearch), L"three");
  WaitRead();
  EXPECT_EQ(1, RowsOf(List()));
  SetWindowTextW(h.Item(HistoryWindow::kSearch), LastName(src.Path()).c_str());
  WaitRead();
  EXPECT_EQ(0, RowsOf(List()));
  SetWindowTextW(h.Item(HistoryWindow::kSearch), L"");
  WaitRead();
  EXPECT_EQ(3, RowsOf(List()));
  EXPECT_GE(At(0, 0), firstWhen);
}

// After Esc, "Move the rest" moves what is still at the source as a new drop of that
// drop's folders; the two are one row.
TEST_F(HistoryTest, MoveTheRestAfterEscMovesEveryFileAndShowsOneRow) {
  MakeTree(40);
  DropStoppedAt(17);
  ASSERT_LT(MovedCount, 40);
  Restart(ArgsOf(src2, dst2));  // another pair's window: the rest still goes where it went
  OpenHistory();
  ASSERT_EQ(1, RowsOf(List()));
  EXPECT_EQ(L"中止", At(0, 4));
  Select(0);
  EXPECT_TRUE(IsWindowEnabled(form->History()->Item(HistoryWindow::kRest)));
  Letter(L'r');
  ASSERT_TRUE(plt::WaitForDrops());
  WaitRead();
  for (int i = 0; i < 40; ++i)
    EXPECT_TRUE(IsFile(dst / (L"t\\d" + Num(i / 10) + L"\\f" + Num(i) + L".txt"))) << i;
  EXPECT_TRUE(plt::ListFiles(src.Path()).empty());
  ASSERT_EQ(1, RowsOf(List()));
  EXPECT_EQ(L"移動 40 件 / 移動せず 0 件 / 残し 0 件", At(0, 1).substr(0, At(0, 1).find(L" (")));
  EXPECT_EQ(L"移動済み (残りを移動)", At(0, 4));
  const std::vector<std::wstring> journals = JournalNames();
  ASSERT_EQ(2u, journals.size());
  const std::vector<std::string> rest = JournalLines(journals[1]);
  ASSERT_GE(rest.size(), 3u);
  EXPECT_EQ("rest\t" + ToUtf8(journals[0].substr(0, journals[0].size() - 4)), rest[1]);
  EXPECT_EQ(Tab({L"item", src / L"t"}), rest[2]);
  // The whole row goes back as one: the rest first, then the drop it continued.
  Select(0);
  ui.boxAnswers = {IDYES};
  Letter(L'u');
  ASSERT_TRUE(plt::WaitForDrops());
  WaitRead();
  EXPECT_EQ(40u, plt::ListFiles(src.Path()).size());
  EXPECT_EQ(L"元に戻した (残りを移動)", At(0, 4));
}

// After a refused move, "Move the rest" moves what the drop never tried; the refused entry,
// gone from its source, is not asked for again.
TEST_F(HistoryTest, MoveTheRestAfterARefusedMoveMovesWhatWasLeft) {
  src.Write(L"b.txt", "b");
  src.Write(L"c.txt", "c");
  Drop({src / L"gone.txt", src / L"b.txt", src / L"c.txt"});
  ASSERT_EQ(L"move:0 / no move:0 (エラー: 残り 2 件)", Status());
  ASSERT_EQ(1u, ui.boxes.size());
  OpenHistory();
  ASSERT_EQ(1, RowsOf(List()));
  EXPECT_EQ(L"エラー", At(0, 4));
  Select(0);
  EXPECT_TRUE(IsWindowEnabled(form->History()->Item(HistoryWindow::kRest)));
  Letter(L'r');
  ASSERT_TRUE(plt::WaitForDrops());
  WaitRead();
  EXPECT_EQ(1u, ui.boxes.size());  // nothing refused this time
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ("b", plt::ReadFile(dst / L"b.txt"));
  EXPECT_EQ("c", plt::ReadFile(dst / L"c.txt"));
  EXPECT_TRUE(plt::ListFiles(src.Path()).empty());
  ASSERT_EQ(1, RowsOf(List()));
  EXPECT_EQ(L"移動済み (残りを移動)", At(0, 4));
  const std::vector<std::wstring> journals = JournalNames();
  ASSERT_EQ(2u, journals.size());
  const std::vector<std::string> rest = JournalLines(journals[1]);
  ASSERT_GE(rest.size(), 4u);
  EXPECT_EQ(Tab({L"item", src / L"b.txt"}), rest[2]);
  EXPECT_EQ(Tab({L"item", src / L"c.txt"}), rest[3]);
}

// Ctrl+Z's undo shows in its drop's row as one started from the history does, and its
// outcome after; the row's undo is greyed meanwhile.
TEST_F(HistoryTest, CtrlZShowsItsProgressInItsDropsRow) {
  src.Write(L"a1.txt", "1");
  src.Write(L"a2.txt", "2");
  src.Write(L"b.txt", "b");
  Drop({src / L"a1.txt", src / L"a2.txt"});
  Drop({src / L"b.txt"});
  OpenHistory();
  ASSERT_EQ(2, RowsOf(List()));
  Select(0);
  {
    plt::WorkerHold hold([&](const std::wstring& path) {
      return path.find(L"b.txt") != std::wstring::npos;
    });
    plt::PressKey(form->Handle(), 'Z');
    ASSERT_TRUE(hold.WaitReached());
    EXPECT_TRUE(plt::PumpUntil([&] { return At(0, 4) == L"元に戻しています 0 / 1"; })) << ToUtf8(At(0, 4));
    EXPECT_EQ(L"移動済み", At(1, 4));
    EXPECT_FALSE(IsWindowEnabled(form->History()->Item(HistoryWindow::kUndo)));
    hold.Release();
    ASSERT_TRUE(plt::WaitForDrops());
  }
  WaitRead();
  EXPECT_TRUE(IsFile(src / L"b.txt"));
  EXPECT_TRUE(IsFile(dst / L"a1.txt"));
  EXPECT_EQ(L"元に戻した", At(0, 4));
  EXPECT_EQ(L"移動済み", At(1, 4));
}

// A rest line names the drop it continues; one that names a drop of other folders, or one
// that was not cut short, joins no row, and the row's undo takes back nothing of that drop.
TEST_F(HistoryTest, ARestLineNamingAnotherDropJoinsNoRowAndTakesNothingBack) {
  src.Write(L"y.txt", "y");
  Drop({src / L"y.txt"});
  Restart(ArgsOf(src, dst2));
  MakeTree(40);
  DropStoppedAt(17);
  const int stoppedAt = MovedCount;
  Restart(Args());
  const std::vector<std::wstring> real = JournalNames();
  ASSERT_EQ(2u, real.size());
  const std::wstring whole = real[0].substr(0, real[0].size() - 4);
  const std::wstring stopped = real[1].substr(0, real[1].size() - 4);
  // Newer than both, of this window's folders, each naming one of them as the drop it
  // continues.
  const std::wstring ofOthers = L"29990101-000000000-1-1", ofWhole = L"29990101-000000000-2-1";
  for (const auto& [id, named] : {std::pair{ofOthers, stopped}, std::pair{ofWhole, whole}})
    Plant(id, Header(id, src.Path(), dst.Path(), L"2999-01-01T00:00:00+09:00") +
                  Tab({L"rest", named}) + "\r\n" + Tab({L"end", id, L"0", L"0", L"0", L""}) + "\r\n");
  OpenHistory();
  ASSERT_EQ(4, RowsOf(List()));
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(std::wstring::npos, At(row, 4).find(L"(残りを移動)")) << row;
  EXPECT_EQ(L"中止", At(2, 4));
  for (int row = 0; row < 2; ++row) {
    Select(row);
    Letter(L'u');
    ASSERT_TRUE(plt::WaitForDrops());
    WaitRead();
  }
  EXPECT_TRUE(ui.boxes.empty());  // both of this window's folders: nothing asked
  EXPECT_EQ("y", plt::ReadFile(dst / L"y.txt"));
  EXPECT_FALSE(IsFile(src / L"y.txt"));
  EXPECT_EQ(static_cast<size_t>(stoppedAt), plt::ListFiles(dst2.Path()).size());
  EXPECT_EQ(static_cast<size_t>(40 - stoppedAt), plt::ListFiles(src.Path()).size());
  EXPECT_EQ(L"移動済み", At(3, 4));
  EXPECT_EQ(L"中止", At(2, 4));
}

// A journal of an earlier version has no items: its rest cannot be known, and the command
// is greyed.
TEST_F(HistoryTest, MoveTheRestIsGreyedForADropWithoutItsItems) {
  src.Write(L"x.txt", "x");
  src.Write(L"y.txt", "y");
  Drop({src / L"y.txt"});  // the journals' folder is there from now on
  const std::wstring id = L"20260101-000000000-99991-1";
  const std::string journal = Header(id, src.Path(), dst.Path(), L"2026-01-01T00:00:00+09:00") +
                              "stopped\r\n" + Tab({L"end", id, L"0", L"0", L"0", L""}) + "\r\n";
  Plant(id, journal);
  OpenHistory();
  ASSERT_EQ(2, RowsOf(List()));
  EXPECT_EQ(L"中止", At(1, 4));
  Select(1);
  EXPECT_FALSE(IsWindowEnabled(form->History()->Item(HistoryWindow::kRest)));
  Letter(L'r');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(IsFile(src / L"x.txt"));
  EXPECT_EQ(2u, JournalNames().size());
}

// "Move the rest" of an edited journal takes only its item lines' sound full paths that are
// still there, and only the items written before anything moved; no other file is touched.
TEST_F(HistoryTest, MoveTheRestTakesOnlySoundItemsOfTheDropsOwnList) {
  for (const wchar_t* name : {L"y.txt", L"ok.txt", L"rel.txt", L"up.txt", L"late.txt"})
    src.Write(name, "x");
  Drop({src / L"y.txt"});  // the journals' folder is there from now on
  const std::wstring id = L"20260101-000000000-99991-1";
  std::string journal = Header(id, src.Path(), dst.Path(), L"2026-01-01T00:00:00+09:00");
  for (const std::wstring& item : {src / L"ok.txt", std::wstring(L"rel.txt"),
                                   src / L"sub\\..\\up.txt", src / L"gone.txt"})
    journal += Tab({L"item", item}) + "\r\n";
  journal += Tab({L"moved", src / L"m.txt", dst / L"m.txt"}) + "\r\n" + Tab({L"item", src / L"late.txt"}) +
             "\r\nstopped\r\n" + Tab({L"end", id, L"1", L"0", L"0", L""}) + "\r\n";
  Plant(id, journal);
  OpenHistory();
  ASSERT_EQ(2, RowsOf(List()));
  EXPECT_EQ(L"中止", At(1, 4));
  Select(1);
  Letter(L'r');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"ok.txt", L"y.txt"}), plt::ListFiles(dst.Path()));
  EXPECT_EQ((std::vector<std::wstring>{L"late.txt", L"rel.txt", L"up.txt"}), plt::ListFiles(src.Path()));
}

// Enter, a double-click and the button open the drop's last target folder as Ctrl+G does;
// the log button runs the main window's own command.
TEST_F(HistoryTest, EnterDoubleClickAndTheButtonOpenTheDestination) {
  src.Write(L"deep\\er\\f.txt", "f");
  Drop({src / L"deep"});
  OpenHistory();
  Select(0);
  Key(VK_RETURN);
  ASSERT_EQ(1u, ui.starts.size());
  EXPECT_EQ(L"explorer", ui.starts[0].file);
  EXPECT_EQ(dst / L"deep\\er\\", ui.starts[0].params);
  Letter(L'o');
  ASSERT_EQ(2u, ui.starts.size());
  EXPECT_EQ(dst / L"deep\\er\\", ui.starts[1].params);
  RECT r{};
  r.left = LVIR_LABEL;
  SendMessageW(List(), LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
  const LPARAM at = MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
  SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(List(), WM_LBUTTONUP, 0, at);
  SendMessageW(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(List(), WM_LBUTTONUP, 0, at);
  plt::Pump();
  ASSERT_EQ(3u, ui.starts.size());
  EXPECT_EQ(dst / L"deep\\er\\", ui.starts[2].params);
  // The log button is Ctrl+R: the program the shell gives ".log" files, on the record.
  ui.programAnswers.push_back(L"C:\\Editors\\edit.exe");
  Letter(L'l');
  ASSERT_EQ(4u, ui.starts.size());
  EXPECT_EQ(L"C:\\Editors\\edit.exe", ui.starts[3].file);
  EXPECT_EQ(L"\"" + Log() + L"\"", ui.starts[3].params);
}

// Tab goes round the search box, the list, the entries and the buttons; Esc closes; Ctrl+Y
// brings an open window forward rather than a second one; the size and the columns are
// kept, and a damaged value costs only itself.
TEST_F(HistoryTest, KeysSizeAndColumnsAreAsADialogsAndKept) {
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  HistoryWindow& h = OpenHistory();
  Select(0);
  SetFocus(h.Item(HistoryWindow::kSearch));
  // Greyed buttons ("Move the rest" of a whole drop) are passed over.
  EXPECT_FALSE(IsWindowEnabled(h.Item(HistoryWindow::kRest)));
  const std::vector<HistoryWindow::Control> order = {
      HistoryWindow::kList, HistoryWindow::kEntries, HistoryWindow::kUndo, HistoryWindow::kOpen,
      HistoryWindow::kLog, HistoryWindow::kSearch};
  for (HistoryWindow::Control c : order) {
    Key(VK_TAB);
    EXPECT_EQ(h.Item(c), GetFocus()) << c;
  }
  plt::PressKey(GetFocus(), VK_TAB, false, true);
  EXPECT_EQ(h.Item(HistoryWindow::kLog), GetFocus());
  plt::PressKey(form->Handle(), 'Y');
  EXPECT_EQ(&h, form->History());
  SetWindowPos(h.Handle(), nullptr, 0, 0, 640, 380, SWP_NOMOVE | SWP_NOZORDER);
  SendMessageW(List(), LVM_SETCOLUMNWIDTH, 2, 222);
  SetFocus(List());
  Key(VK_ESCAPE);
  EXPECT_FALSE(h.IsOpen());
  const int dpi = form->Dpi();
  EXPECT_EQ(std::to_string(MulDiv(640, 96, dpi)), IniValue(L"History", "Width"));
  EXPECT_EQ(std::to_string(MulDiv(380, 96, dpi)), IniValue(L"History", "Height"));
  EXPECT_EQ(std::to_string(MulDiv(222, 96, dpi)), IniValue(L"History", "Column3"));
  Put(L"History", "Width", "wide");
  HistoryWindow& again = OpenHistory();
  RECT r{};
  GetWindowRect(again.Handle(), &r);
  EXPECT_EQ(MulDiv(760, dpi, 96), r.right - r.left);
  EXPECT_EQ(MulDiv(MulDiv(380, 96, dpi), dpi, 96), r.bottom - r.top);
  EXPECT_EQ(MulDiv(MulDiv(222, 96, dpi), dpi, 96),
            SendMessageW(List(), LVM_GETCOLUMNWIDTH, 2, 0));
}

// A damaged journal and one planted under another user's name cost their own rows at most:
// each is an unreadable row, and the rest are read as ever; a drop no longer kept says so.
TEST_F(HistoryTest, DamagedAndPlantedJournalsAreUnreadableRowsAndNothingMore) {
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  Plant(L"29990101-000000000-1-1", std::string(3 << 20, '\x01') + "\r\nmoved\tC:\\x\r\n");
  const ProcessIdentity& me = ProcessIdentity::Current();
  const std::wstring planted = L"29990101-000000000-2-1";
  Plant(planted, Tab({L"drop", L"2999-01-01T00:00:00+09:00", src.Path(), dst.Path(), planted,
                      me.machine, L"someone-else", kGonePid, L"1"}) +
                     "\r\n" + Tab({L"moved", dst / L"a.txt", src / L"a.txt"}) + "\r\n");
  const std::wstring old = L"20260101-000000000-99991-1";
  Plant(old, Header(old, src.Path(), dst.Path(), L"2026-01-01T00:00:00+09:00") +
                 Tab({L"forgotten", L"2026-01-09T00:00:00+09:00"}) + "\r\n");
  OpenHistory();
  ASSERT_EQ(4, RowsOf(List()));
  EXPECT_EQ(L"読めません", At(0, 4));
  EXPECT_EQ(L"読めません", At(1, 4));
  EXPECT_EQ(L"移動済み", At(2, 4));
  EXPECT_EQ(L"記録はもう残っていません", At(3, 4));
  EXPECT_EQ(L"2026-01-01 00:00:00", At(3, 0));
  Select(0);
  EXPECT_FALSE(IsWindowEnabled(form->History()->Item(HistoryWindow::kUndo)));
  EXPECT_FALSE(IsWindowEnabled(form->History()->Item(HistoryWindow::kOpen)));
  Letter(L'u');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(IsFile(dst / L"a.txt"));
  EXPECT_TRUE(ui.boxes.empty());
}
