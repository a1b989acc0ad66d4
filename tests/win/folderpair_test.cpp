// Ctrl+Z keeps to the window's folders and says what came back; a drop that did not move
// everything says what it left; Ctrl+R always opens the record or says why not. On a real
// window, real files and a real record.
#include "mainform/RecordOpen.h"
#include "platform/fs/folders.h"
#include "platform/uitext.h"
#include "record_fixture.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;
using namespace plt::records;

namespace {

// The fields after the seconds of a journal's closing line: the walk's total and the
// entries never tried.
std::vector<std::wstring> TotalAndUntried(const std::vector<std::string>& lines) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const std::vector<std::wstring> f = SplitRecordLine(*line);
    if (!f.empty() && f[0] == L"end") return std::vector<std::wstring>(f.begin() + 6, f.end());
  }
  return {};
}

// The undo item as the real menu shows it, opened from the keyboard: its text and whether
// it is greyed.
struct ShownItem {
  std::wstring text;
  bool greyed = false;
};
ShownItem UndoItemShown(HWND form) {
  static ShownItem seen;
  seen = ShownItem{L"<no menu>", false};
  plt::InModalLoop whileOpen(form, [] {
    if (HWND menuWindow = FindWindowW(L"#32768", nullptr)) {
      HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
      wchar_t text[256] = L"";
      GetMenuStringW(menu, 2, text, 256, MF_BYPOSITION);
      seen.text = text;
      seen.greyed = (GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED) != 0;
    }
    EndMenu();
  });
  SendMessageW(form, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(form), -1);
  plt::Pump();
  return seen;
}

}  // namespace

// A drop of another pair of folders stays whatever Ctrl+Z does here; this window's own drops
// come back, the latest first, each named in the status and the tooltip as the item named
// it; with nothing left for this pair the item is greyed and Ctrl+Z says so. Once the window
// shows the other pair, Ctrl+Z finds that pair's drop.
TEST_F(RecordTest, CtrlZKeepsToTheWindowsFolders) {
  TempDir src2(L"src2"), dst2(L"dst2");
  Restart(L"/F" + src2.Path() + L" /T" + dst2.Path());
  src2.Write(L"b.txt", "b");
  Drop({src2 / L"b.txt"});
  ASSERT_TRUE(IsFile(dst2 / L"b.txt"));
  ReadAgain();  // a window on this pair, with that drop on record
  EXPECT_FALSE(form->popU->Enabled);
  EXPECT_EQ(std::wstring(uitext::kUndoMove.ja), form->popU->Caption);
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
  EXPECT_EQ(L"このフォルダの組で元に戻す移動はありません (Ctrl+Y: 移動の履歴)", Status());
  EXPECT_EQ("b", ReadFile(dst2 / L"b.txt"));
  src.Write(L"a1.txt", "1");
  Drop({src / L"a1.txt"});
  src.Write(L"a2.txt", "2");
  src.Write(L"a3.txt", "3");
  Drop({src / L"a2.txt", src / L"a3.txt"});
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(3u, names.size());
  EXPECT_TRUE(form->popU->Enabled);
  EXPECT_EQ(uitext::kUndoMove.ja + std::wstring(L"  ") + NamedDrop(names[2], 2), form->popU->Caption);
  Undo();
  EXPECT_EQ(L"undo:2 / no undo:0  " + NamedDrop(names[2], 2), Status());
  EXPECT_EQ(Status(), form->Label1.Hint());
  EXPECT_EQ("2", ReadFile(src / L"a2.txt"));
  EXPECT_EQ("1", ReadFile(dst / L"a1.txt"));
  EXPECT_TRUE(form->popU->Enabled);
  Undo();
  EXPECT_EQ(L"undo:1 / no undo:0  " + NamedDrop(names[1], 1), Status());
  EXPECT_EQ("1", ReadFile(src / L"a1.txt"));
  EXPECT_FALSE(form->popU->Enabled);
  for (int japanese : {1, 0}) {
    uitext::SetJapaneseForTesting(japanese);
    Undo();
    uitext::SetJapaneseForTesting(-1);
    EXPECT_EQ(japanese ? L"このフォルダの組で元に戻す移動はありません (Ctrl+Y: 移動の履歴)"
                       : L"Nothing to undo for these folders (Ctrl+Y: Move history)",
              Status());
  }
  EXPECT_EQ("b", ReadFile(dst2 / L"b.txt"));
  EXPECT_FALSE(IsFile(src2 / L"b.txt"));
  EXPECT_EQ(0u, Count(JournalLines(names[0]), "undo\t"));
  ShownItem shown = UndoItemShown(form->Handle());
  EXPECT_TRUE(shown.greyed);
  EXPECT_EQ(uitext::kUndoMove.ja + std::wstring(L"\tCtrl+Z"), shown.text);
  // The window now shows the other pair: the menu names that pair's drop as it opens.
  ui.browseAnswers.push_back(plt::TrimLast(src2.Path()));
  plt::PressKey(form->Handle(), 'F');
  ui.browseAnswers.push_back(plt::TrimLast(dst2.Path()));
  plt::PressKey(form->Handle(), 'T');
  ASSERT_EQ(src2.Path(), form->Caption());
  shown = UndoItemShown(form->Handle());
  EXPECT_FALSE(shown.greyed);
  const std::wstring t = SplitRecordLine(JournalLines(names[0])[0])[1];
  EXPECT_EQ(uitext::kUndoMove.ja + (L"  " + t.substr(5, 2) + L"/" + t.substr(8, 2) + L" " + t.substr(11, 5)) +
                L"  1 件 → " + LastName(dst2.Path()) + L"\tCtrl+Z",
            shown.text);
  Undo();
  EXPECT_EQ(0u, Status().find(L"undo:1 / no undo:0  ")) << ToUtf8(Status());
  EXPECT_EQ("b", ReadFile(src2 / L"b.txt"));
}

// Esc, and a refused move, end a drop with what it left untried, thousands grouped, in
// both languages; the journal's closing line holds the walk's total and that count. A file
// whose move was refused was tried: of two, the first refused, one is left.
TEST_F(RecordTest, DropThatDidNotEndWholeSaysWhatItLeft) {
  for (int i = 0; i < 1201; ++i) src.Write(L"many\\f" + Num(static_cast<ULONGLONG>(i)) + L".txt", "x");
  struct Case {
    int japanese;
    const wchar_t* stopped;
    const wchar_t* failed;
  };
  const Case cases[] = {{1, L"move:1 / no move:0 (中止: 残り 1,200 件)", L"move:0 / no move:0 (エラー: 残り 1 件)"},
                        {0, L"move:1 / no move:0 (stopped: 1,199 left)", L"move:0 / no move:0 (failed: 1 left)"}};
  for (const Case& c : cases) {
    uitext::SetJapaneseForTesting(c.japanese);
    const ULONGLONG before = ListFiles(src / L"many\\").size();
    {
      std::atomic<int> seen{0};
      plt::WorkerHold hold([&](const std::wstring&) { return ++seen == 2; });
      plt::SendDrop(form->Handle(), {src / L"many"});
      ASSERT_TRUE(hold.WaitReached());
      plt::PressKey(form->Handle(), VK_ESCAPE, false);
      ASSERT_TRUE(plt::WaitForDrops());
    }
    EXPECT_EQ(c.stopped, Status());
    EXPECT_EQ(before - 1, ListFiles(src / L"many\\").size());
    EXPECT_EQ((std::vector<std::wstring>{Num(before), Num(before - 1)}),
              TotalAndUntried(JournalLines(JournalNames().back())));
    src.Write(L"b.txt", "b");
    Drop({src / L"gone.txt", src / L"b.txt"});
    EXPECT_EQ(c.failed, Status());
    EXPECT_EQ("b", ReadFile(src / L"b.txt"));
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"1"}), TotalAndUntried(JournalLines(JournalNames().back())));
    uitext::SetJapaneseForTesting(-1);
  }
  EXPECT_EQ(2u, ui.boxes.size());
  // A whole drop reads as it always did.
  Drop({src / L"b.txt"});
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"1", L"0"}), TotalAndUntried(JournalLines(JournalNames().back())));
}

// Ctrl+R starts nothing while there is no record, or while a folder stands in its place,
// and says so; with no program for ".log" files it opens the record in Notepad, and a
// program that could not be started is named.
TEST_F(RecordTest, CtrlROpensTheRecordOrSaysWhyNot) {
  ASSERT_FALSE(IsFile(Log()));
  plt::PressKey(form->Handle(), 'R');
  EXPECT_EQ(uitext::kNoRecordYet.ja + Log(), Status());
  EXPECT_TRUE(ui.starts.empty());
  ASSERT_TRUE(CreateDirectoryW(Log().c_str(), nullptr));
  uitext::SetJapaneseForTesting(0);
  plt::PressKey(form->Handle(), 'R');
  uitext::SetJapaneseForTesting(-1);
  EXPECT_EQ(L"The record is not a plain file and was not opened: " + Log(), Status());
  EXPECT_TRUE(ui.starts.empty());
  EXPECT_TRUE(ui.programsAsked.empty());
  ASSERT_TRUE(RemoveDirectoryW(Log().c_str()));
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  const std::wstring status = Status();
  plt::PressKey(form->Handle(), 'R');
  EXPECT_EQ((std::vector<std::wstring>{L".log"}), ui.programsAsked);
  ASSERT_EQ(1u, ui.starts.size());
  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  EXPECT_EQ(std::wstring(system, n) + L"\\notepad.exe", ui.starts[0].file);
  EXPECT_EQ(L"\"" + Log() + L"\"", ui.starts[0].params);
  EXPECT_EQ(L"open", ui.starts[0].verb);
  EXPECT_EQ(status, Status());
  // A program the shell could not start is named, not passed over.
  ui.startFails = true;
  plt::PressKey(form->Handle(), 'R');
  EXPECT_EQ(2u, ui.starts.size());
  EXPECT_EQ(uitext::kRecordProgramFailed.ja + ui.starts[1].file, Status());
}

// Only a plain file whose name ends in ".log" is opened.
TEST(RecordKindTest, OnlyAPlainLogFileIsOpened) {
  TempDir d(L"kinds");
  d.Write(L"PathLeap.log", "x");
  d.Write(L"PathLeap.exe", "MZ");
  d.MakeDir(L"folder.log");
  const struct {
    const wchar_t* name;
    RecordKind kind;
  } cases[] = {{L"PathLeap.log", RecordKind::Plain},       {L"PATHLEAP.LOG", RecordKind::Plain},
               {L"missing.log", RecordKind::Missing},      {L"none\\x.log", RecordKind::Missing},
               {L"folder.log", RecordKind::NotPlain},      {L"PathLeap.exe", RecordKind::NotPlain},
               {L"PathLeap.log.", RecordKind::NotPlain},   {L"PathLeap.log:run.exe", RecordKind::NotPlain},
               {L"PathLeap.log.exe", RecordKind::NotPlain}, {L".log", RecordKind::NotPlain}};
  for (const auto& c : cases) EXPECT_EQ(c.kind, KindOfRecord(d / c.name)) << ToUtf8(c.name);
  // A link in its place, where this system shows links as links.
  plt::RunUnix("/bin/ln -s " + plt::UnixPath(d / L"folder.log") + " " + plt::UnixPath(d / L"link.log"));
  const DWORD a = EntryAttributes(d / L"link.log");
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    EXPECT_EQ(RecordKind::NotPlain, KindOfRecord(d / L"link.log"));
  }
  EXPECT_NE(RecordKind::Plain, KindOfRecord(d / L"link.log"));  // a folder, or a link to one
}

// Drops of windows that have ended: those of this window's two folders, also spelt in other
// letter case, come back newest first; one that shares only the source, or only the
// destination, is never taken back.
TEST_F(RecordTest, OnlyDropsOfTheSameTwoFoldersComeBack) {
  form.reset();
  TempDir other(L"other");
  std::wstring upperSource = src.Path();
  CharUpperBuffW(&upperSource[0], static_cast<DWORD>(upperSource.size()));
  const struct {
    const wchar_t* id;
    std::wstring source, destination, from, to;
  } journals[] = {
      {L"20260101-000000000-99991-1", src.Path(), dst.Path(), src / L"a1.txt", dst / L"a1.txt"},
      {L"20260101-000001000-99991-1", upperSource, dst.Path(), upperSource + L"a2.txt", dst / L"a2.txt"},
      {L"20260101-000002000-99991-1", src.Path(), other.Path(), src / L"b3.txt", other / L"b3.txt"},
      {L"20260101-000003000-99991-1", other.Path(), dst.Path(), other / L"b4.txt", dst / L"b4.txt"},
  };
  for (const auto& j : journals) {
    ASSERT_TRUE(plt::WriteFileData(j.to, "x"));
    WriteJournal(j.id, Header(j.id, j.source, j.destination) + Moved(j.from, j.to) +
                           Tab({L"end", j.id, L"1", L"0", L"0", L"0.001"}) + "\r\n");
  }
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(form->popU->Enabled);
  Undo();
  EXPECT_EQ(0u, Status().find(L"undo:1 / no undo:0  ")) << ToUtf8(Status());
  EXPECT_TRUE(IsFile(src / L"a2.txt"));
  EXPECT_TRUE(IsFile(dst / L"a1.txt"));
  Undo();
  EXPECT_TRUE(IsFile(src / L"a1.txt"));
  EXPECT_FALSE(form->popU->Enabled);
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
  EXPECT_TRUE(IsFile(other / L"b3.txt"));
  EXPECT_TRUE(IsFile(dst / L"b4.txt"));
  EXPECT_EQ(2u, Count(LogLines(), "undo\t"));
}
