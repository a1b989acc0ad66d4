// The record of drops and undo with Ctrl+Z, on a real window and real files.
#include <algorithm>

#include "platform/fs/folders.h"
#include "platform/fs/identity.h"
#include "platform/fs/partial.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "pinger.h"
#include "rules/intread.h"
#include "rules/numtext.h"
#include "rules/pathrules.h"
#include "record_fixture.h"
#include "testbed.h"

using namespace pl;
using plt::IsDir;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;
using namespace plt::records;

// Every entry of a drop, with full paths, in UTF-8: a name outside the code page included.
// The drop's journal holds the same lines as the readable record.
TEST_F(RecordTest, DropIsRecordedLineByLine) {
  const std::wstring euro = L"t\\\u20ACuro \u00E9t\u00E9.txt";
  src.Write(L"t\\a.txt", "a");
  src.Write(euro, "e");
  src.Write(L"t\\b.txt", "new");
  src.Write(L"t\\.env", "secret");
  src.Write(L"t\\.git\\config", "git");
  dst.Write(L"t\\b.txt", "old");
  Drop({src / L"t"});
  EXPECT_EQ(L"move:2 / no move:1", Status());
  // The tooltip: how many were left and where the record is, then each entry not moved
  // with why (in the order met).
  const std::wstring hint = form->Label1.Hint();
  EXPECT_EQ(0u, hint.find(Status() + L"\n" + uitext::T(uitext::kLeftBehindPrefix) + L"2" +
                          uitext::T(uitext::kRecordedIn) + Log() + L"\n"));
  for (const std::wstring& named :
       {uitext::T(uitext::kWhyExists) + (src / L"t\\b.txt"), uitext::T(uitext::kWhyDot) + (src / L"t\\.env"),
        uitext::T(uitext::kWhyDot) + (src / L"t\\.git")})
    EXPECT_NE(std::wstring::npos, hint.find(L"\n" + named)) << ToUtf8(named);
  EXPECT_EQ(4, std::count(hint.begin(), hint.end(), L'\n'));  // five lines
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(8u, lines.size());
  // After the header, the item dropped, before anything moved.
  EXPECT_EQ(Tab({L"item", src / L"t"}), lines[1]);
  // The header: the time, the folders, the drop's name and who made it; the closing line
  // repeats the name.
  const std::vector<std::wstring> header = SplitRecordLine(lines[0]);
  ASSERT_EQ(9u, header.size());
  EXPECT_EQ(L"drop", header[0]);
  EXPECT_EQ(src.Path(), header[2]);
  EXPECT_EQ(dst.Path(), header[3]);
  const std::wstring id = header[4];
  const ProcessIdentity& me = ProcessIdentity::Current();
  EXPECT_EQ(me.machine, header[5]);
  EXPECT_EQ(me.user, header[6]);
  EXPECT_EQ(Num(GetCurrentProcessId()), header[7]);
  EXPECT_EQ(Num(me.start), header[8]);
  // The closing line: the counts moved, not moved and left, each a field, then the seconds,
  // the entries the walk counted and how many of them were never tried.
  const std::vector<std::wstring> end = SplitRecordLine(lines.back());
  ASSERT_EQ(8u, end.size());
  EXPECT_EQ((std::vector<std::wstring>{L"end", id, L"2", L"1", L"2"}),
            std::vector<std::wstring>(end.begin(), end.begin() + 5));
  EXPECT_NE(std::wstring::npos, end[5].find(L'.'));
  EXPECT_EQ((std::vector<std::wstring>{L"5", L"0"}), std::vector<std::wstring>(end.begin() + 6, end.end()));
  // Its time in ISO 8601 with the offset from UTC: 2026-12-16T19:04:32+09:00.
  ASSERT_EQ(25u, header[1].size()) << ToUtf8(header[1]);
  EXPECT_EQ(L'T', header[1][10]);
  EXPECT_TRUE(header[1][19] == L'+' || header[1][19] == L'-');
  auto has = [&](const std::string& prefix) { return Count(lines, prefix) > 0; };
  // A moved file's line ends with its volume, its id and its root's volume.
  FileIdentity a;
  DWORD volume = 0;
  ASSERT_TRUE(GetFileIdentity(dst / L"t\\a.txt", a));
  ASSERT_TRUE(GetVolumeSerial(dst.Path(), volume));
  EXPECT_TRUE(has(Tab({L"moved", src / L"t\\a.txt", dst / L"t\\a.txt", L"1", Num(a.stamp.written),
                       Num(volume), Num(a.id.low), Num(volume)})));
  EXPECT_TRUE(has(Tab({L"moved", src / euro, dst / euro})));
  EXPECT_TRUE(has(Tab({L"exists", src / L"t\\b.txt", dst / L"t\\b.txt", L"exists", L"80"})));
  EXPECT_TRUE(has(Tab({L"left", src / L"t\\.env", L"dot", L"0"})));
  EXPECT_TRUE(has(Tab({L"left", src / L"t\\.git", L"dot", L"0"})));
  EXPECT_FALSE(has(Tab({L"folder"})));  // t\ was there already
  EXPECT_EQ("e", ReadFile(dst / euro));
  ASSERT_EQ(std::vector<std::wstring>{id + L".log"}, JournalNames());
  EXPECT_EQ(lines, JournalLines(id + L".log"));
}

TEST_F(RecordTest, RecordPastItsSizeBecomesTheOldOne) {
  const std::string old(RecordWriter::kRotateSize + 1, 'x');
  ASSERT_TRUE(plt::WriteFileData(Log(), old));
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  EXPECT_EQ(old, ReadFile(Log() + L".1"));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ(Tab({L"item", src / L"a.txt"}), lines[1]);
  EXPECT_EQ(0u, lines[2].find(Tab({L"moved", src / L"a.txt"})));
}

// A readable record that cannot be written never stops a drop; the tooltip says so, and
// the drop's journal still lets Ctrl+Z take it back.
TEST_F(RecordTest, UnwritableRecordLeavesTheDropWhole) {
  ASSERT_TRUE(CreateDirectoryW(Log().c_str(), nullptr));  // a folder where the file would be
  src.Write(L"a.txt", "a");
  src.Write(L"s\\b.txt", "b");
  Drop({src / L"a.txt", src / L"s"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"s\\b.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ(Status() + L"\n" + uitext::T(uitext::kRecordNotWritten) + Log(), form->Label1.Hint());
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:0"), Status());
  EXPECT_EQ("b", ReadFile(src / L"s\\b.txt"));
}

// Undo moves a tree back: the folders the drop made go, a folder that was there stays. The
// item names the drop while there is one; with nothing left, Ctrl+Z says so.
TEST_F(RecordTest, UndoOfATreeRemovesOnlyTheFoldersTheDropMade) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\s\\u\\b.txt", "b");
  dst.MakeDir(L"t");
  EXPECT_EQ(std::wstring(uitext::kUndoMove.ja), form->popU->Caption);
  Drop({src / L"t"});
  ASSERT_EQ(L"move:2 / no move:0", Status());
  const std::wstring caption = form->popU->Caption;
  const std::wstring dstName = LastName(dst.Path());
  EXPECT_EQ(0u, caption.find(std::wstring(uitext::kUndoMove.ja) + L"  "));
  EXPECT_NE(std::wstring::npos, caption.find(L"  2 件 → " + dstName)) << ToUtf8(caption);
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t date[8];
  wsprintfW(date, L"%02d/%02d ", t.wMonth, t.wDay);
  EXPECT_NE(std::wstring::npos, caption.find(date)) << ToUtf8(caption);
  {
    uitext::SetJapaneseForTesting(0);
    Restart(Args());
    ASSERT_TRUE(plt::WaitForDrops());
    EXPECT_NE(std::wstring::npos, form->popU->Caption.find(L"  2 files to " + dstName));
    uitext::SetJapaneseForTesting(-1);
  }
  // The source's emptied folders are gone: undo makes them again, below the source folder.
  ASSERT_TRUE(RemoveDirectoryW((src / L"t\\s\\u").c_str()));
  ASSERT_TRUE(RemoveDirectoryW((src / L"t\\s").c_str()));
  Undo();
  EXPECT_EQ(L"undo:2 / no undo:0  " + NamedDrop(JournalNames().back(), 2), Status());
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"t\\s\\u\\b.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_FALSE(IsDir(dst / L"t\\s"));
  EXPECT_TRUE(IsDir(dst / L"t"));
  EXPECT_EQ(std::wstring(uitext::kUndoMove.ja), form->popU->Caption);  // nothing before it
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(0u, lines.back().find("undoend\t"));
  EXPECT_EQ(L"0", SplitRecordLine(lines.back())[4]);  // nothing left to take back
  Undo();  // nothing more to undo: nothing moves, and the status says so
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
}

TEST_F(RecordTest, UndoAfterARestartAndTwoUndosGoTwoDropsBack) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  Drop({src / L"a.txt"});
  Drop({src / L"b.txt"});
  ReadAgain();
  Undo();
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  Undo();
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
}

// A file whose place at the source was taken meanwhile, or that changed at the target,
// stays where it is and is counted as not undone, with its reason.
TEST_F(RecordTest, UndoLeavesWhatItCannotTakeBack) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  src.Write(L"c.txt", "c");
  Drop({src / L"a.txt", src / L"b.txt", src / L"c.txt"});
  src.Write(L"a.txt", "a new one");
  dst.Write(L"c.txt", "changed since");
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:2"), Status());
  EXPECT_EQ("a new one", ReadFile(src / L"a.txt"));
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("changed since", ReadFile(dst / L"c.txt"));
  EXPECT_FALSE(IsFile(src / L"c.txt"));
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(1u, Count(lines, Tab({L"notundone", dst / L"a.txt", src / L"a.txt", L"exists", L"0", L"0"})));
  EXPECT_EQ(1u, Count(lines, Tab({L"undone", dst / L"b.txt", src / L"b.txt", L"1"})));
  EXPECT_EQ(1u, Count(lines, Tab({L"notundone", dst / L"c.txt", src / L"c.txt", L"changed", L"0", L"2"})));
}

// Undo opens each file once, as the move will: a read-only file goes back as it is, a file
// another program holds without letting it go stays with the system's reason, a file no
// longer there is gone.
TEST_F(RecordTest, UndoMovesEachFileThroughTheHandleItChecked) {
  src.Write(L"r.txt", "r");
  src.Write(L"held.txt", "h");
  src.Write(L"gone.txt", "g");
  ASSERT_TRUE(SetFileAttributesW((src / L"r.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  Drop({src / L"r.txt", src / L"held.txt", src / L"gone.txt"});
  ASSERT_EQ(L"move:3 / no move:0", Status());
  ASSERT_TRUE(DeleteFileW((dst / L"gone.txt").c_str()));
  HANDLE held = CreateFileW((dst / L"held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  Undo();
  CloseHandle(held);
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:2"), Status());
  EXPECT_EQ("r", ReadFile(src / L"r.txt"));
  const DWORD a = GetFileAttributesW((src / L"r.txt").c_str());
  EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ("h", ReadFile(dst / L"held.txt"));
  EXPECT_FALSE(IsFile(src / L"held.txt"));
  EXPECT_FALSE(IsFile(src / L"gone.txt"));
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(1u, Count(lines, Tab({L"undone", dst / L"r.txt", src / L"r.txt"})));
  EXPECT_EQ(1u, Count(lines, Tab({L"notundone", dst / L"held.txt", src / L"held.txt", L"refused",
                                  Num(ERROR_SHARING_VIOLATION)})));
  EXPECT_EQ(1u, Count(lines, Tab({L"notundone", dst / L"gone.txt", src / L"gone.txt", L"gone", L"0"})));
}

// In the creation mode Ctrl+Z cancels the mode and undoes nothing.
TEST_F(RecordTest, CtrlZInTheCreationModeOnlyCancelsIt) {
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  plt::PressKey(form->Handle(), 'M');
  ASSERT_TRUE(form->Edit1.Visible());
  EXPECT_FALSE(form->popU->Enabled);
  plt::PressKey(GetFocus(), 'Z');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_FALSE(form->Edit1.Visible());
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  EXPECT_TRUE(form->popU->Enabled);
  Undo();
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
}

// A temporary copy that a journal names and that a process which has ended left is removed
// at the next start; one of a process still running (this one) stays, and so does a file
// the program did not make, whatever its name or the journal says.
TEST_F(RecordTest, LeftoverTemporaryCopyIsRemovedAtTheNextStart) {
  const std::wstring partial = GonePartial(dst / L"x.txt");
  const std::wstring mine = PartialCopyName(dst / L"y.txt");
  ASSERT_TRUE(IsPartialCopyName(partial));
  ASSERT_TRUE(plt::WriteFileData(partial, "cut off"));
  ASSERT_TRUE(plt::WriteFileData(mine, "being copied by this process"));
  dst.Write(L".x.txt.pathleap-partial", "the user's");
  dst.Write(L"named.txt", "named in a hand-edited record");
  const ProcessIdentity& me = ProcessIdentity::Current();
  form.reset();
  WriteJournal(L"20260101-000000000-99991-1",
               Header(L"20260101-000000000-99991-1", src.Path(), dst.Path()) +
                   Tab({L"partial", partial}) + "\r\n" + Tab({L"partial", dst / L"named.txt"}) +
                   "\r\n" + Tab({L"partial", dst / L".x.txt.pathleap-partial"}) + "\r\n");
  WriteJournal(L"20260101-000001000-1-1",
               Tab({L"drop", L"t", src.Path(), dst.Path(), L"20260101-000001000-1-1", me.machine,
                    me.user, Num(me.pid), Num(me.start)}) +
                   "\r\n" + Tab({L"partial", mine}) + "\r\n");
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_FALSE(IsFile(partial));
  EXPECT_EQ("being copied by this process", ReadFile(mine));
  EXPECT_EQ("the user's", ReadFile(dst / L".x.txt.pathleap-partial"));
  EXPECT_EQ("named in a hand-edited record", ReadFile(dst / L"named.txt"));
}

// A hand-edited or forged journal never makes undo move a file the program did not move
// there, nor make a folder for it: each case is counted as not undone, with its reason.
TEST_F(RecordTest, ForgedRecordsMoveNothingAndMakeNoFolder) {
  TempDir other(L"other");
  other.Write(L"precious.txt", "precious");
  dst.Write(L"x.txt", "x at the target, never moved by the program");
  dst.Write(L"sub\\y.txt", "y");
  const std::wstring otherName = LastName(other.Path());
  const std::wstring up = L"..\\" + otherName + L"\\precious.txt";
  struct Case {
    std::wstring source, target, why;
    std::wstring real = L"";  // the file the recorded target names, where it is not the target
  } cases[] = {
      // out of the destination through "..", the source ending the same way
      {src / up, dst / up, L"path"},
      {src / L"sub/y.txt", dst / L"sub/y.txt", L"path"},
      {L"\\\\.\\" + (dst / L"x.txt"), dst / L"x.txt", L"path"},
      {L"x.txt", dst / L"x.txt", L"path"},
      // names the system would read without their trailing dot or blank
      {src / L"sub.\\y.txt", dst / L"sub.\\y.txt", L"path", dst / L"sub\\y.txt"},
      {src / L"x.txt ", dst / L"x.txt ", L"path", dst / L"x.txt"},
      // the right ending, anywhere else
      {other / L"deep\\x.txt", dst / L"x.txt", L"outside"},
      {src / L"sub\\y.txt", other / L"precious.txt", L"outside"},
      // on another drive, whose volume is not the one recorded (marked below)
      {L"C:\\sub\\y.txt", dst / L"sub\\y.txt", L"volume"},
  };
  std::string text = Header(L"20260101-000000000-99991-1", src.Path(), dst.Path()) +
                     "garbage without tabs\r\n\xff\xfe\t\x80\r\n" +
                     Tab({L"moved", src / L"cut"}) + "\r\n";
  for (const Case& c : cases) {
    FileIdentity t;
    const std::wstring real = !c.real.empty()                          ? c.real
                              : c.target.find(L'/') != std::wstring::npos ? dst / L"sub\\y.txt"
                              : c.target == dst / up                  ? other / L"precious.txt"
                                                                     : c.target;
    ASSERT_TRUE(GetFileIdentity(real, t)) << ToUtf8(real);
    DWORD volume = 0;
    ASSERT_TRUE(GetVolumeSerial(dst.Path(), volume));
    // Wine gives its drives one serial number: the record names another for C:'s root.
    const ULONGLONG sourceVolume = c.why == L"volume" ? volume + 1ull : volume;
    text += Tab({L"moved", c.source, c.target, Num(t.stamp.size), Num(t.stamp.written),
                 Num(volume), Num(t.id.low), Num(sourceVolume)}) + "\r\n";
  }
  text += Tab({L"folder", other.Path()}) + "\r\n";
  text += Tab({L"end", L"20260101-000000000-99991-1", L"9", L"0", L"0", L"0.001"}) + "\r\n";
  WriteJournal(L"20260101-000000000-99991-1", text);
  ReadAgain();
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:0 / no undo:" + Num(std::size(cases) + 1)), Status());
  EXPECT_EQ("precious", ReadFile(other / L"precious.txt"));
  EXPECT_EQ("x at the target, never moved by the program", ReadFile(dst / L"x.txt"));
  EXPECT_EQ("y", ReadFile(dst / L"sub\\y.txt"));
  EXPECT_TRUE(ListFiles(src.Path()).empty());
  EXPECT_FALSE(IsDir(src / L"sub"));
  EXPECT_FALSE(IsDir(other / L"deep"));
  EXPECT_FALSE(IsDir(L"C:\\sub"));
  EXPECT_TRUE(IsDir(other.Path()));
  const std::vector<std::string> lines = LogLines();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::vector<std::wstring> want{L"notundone", cases[i].target, cases[i].source,
                                         cases[i].why, L"0", Num(i + 1)};
    EXPECT_EQ(1u, std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return SplitRecordLine(l) == want;
              })) << i;
  }
}

// A target folder swapped for a link to the folder that now holds the very file, or a file
// with the size and time recorded that is another file: either stays where it is.
TEST_F(RecordTest, LinkOnTheWayOrAnotherFileWithTheSameStampStays) {
  src.Write(L"sub\\a.txt", "a");
  src.Write(L"b.txt", "b");
  Drop({src / L"sub", src / L"b.txt"});
  ASSERT_EQ(L"move:2 / no move:0", Status());
  // The folder moves aside and a link takes its name: the file behind it is the same.
  ASSERT_TRUE(MoveFileW((dst / L"sub").c_str(), (dst / L"moved-aside").c_str()));
  plt::RunUnix("/bin/ln -s " + plt::UnixPath(dst / L"moved-aside") + " " + plt::UnixPath(dst / L"sub"));
  ASSERT_TRUE(IsFile(dst / L"sub\\a.txt"));
  const DWORD a = EntryAttributes(dst / L"sub");
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "symbolic links are not shown as links here";
  // b.txt is replaced by another file with the same size and last write.
  FileIdentity before;
  ASSERT_TRUE(GetFileIdentity(dst / L"b.txt", before));
  // Made before the old one goes, so that it cannot be given the old one's id again.
  dst.Write(L"b2.txt", "B");
  ASSERT_TRUE(DeleteFileW((dst / L"b.txt").c_str()));
  ASSERT_TRUE(MoveFileW((dst / L"b2.txt").c_str(), (dst / L"b.txt").c_str()));
  {
    HANDLE h = CreateFileW((dst / L"b.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    FILETIME w{static_cast<DWORD>(before.stamp.written), static_cast<DWORD>(before.stamp.written >> 32)};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &w));
    CloseHandle(h);
  }
  FileIdentity after;
  ASSERT_TRUE(GetFileIdentity(dst / L"b.txt", after));
  ASSERT_TRUE(after.stamp == before.stamp);
  ASSERT_NE(after.id, before.id);
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:0 / no undo:2"), Status());
  EXPECT_EQ("a", ReadFile(dst / L"moved-aside\\a.txt"));
  EXPECT_EQ("B", ReadFile(dst / L"b.txt"));
  EXPECT_TRUE(ListFiles(src.Path()).empty());
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(1u, Count(lines, Tab({L"notundone", dst / L"sub\\a.txt", src / L"sub\\a.txt", L"link"})));
  EXPECT_EQ(1u, Count(lines, Tab({L"notundone", dst / L"b.txt", src / L"b.txt", L"changed"})));
}

// Ctrl+Z during a drop waits its turn and then takes back that very drop.
TEST_F(RecordTest, UndoDuringADropTakesItBackOnceItEnds) {
  src.Write(L"old.txt", "old");
  Drop({src / L"old.txt"});
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  {
    plt::WorkerHold hold([](const std::wstring& s) { return s.find(L"b.txt") != std::wstring::npos; });
    plt::SendDrop(form->Handle(), {src / L"a.txt", src / L"b.txt"});
    ASSERT_TRUE(hold.WaitReached());
    plt::PressKey(form->Handle(), 'Z');
    hold.Release();
    ASSERT_TRUE(plt::WaitForDrops());
  }
  // It names the drop it took back, not the one the item named when the key was pressed.
  EXPECT_EQ(L"undo:2 / no undo:0  " + NamedDrop(JournalNames().back(), 2), Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));  // the drop before stays
}

// An undo stopped midway leaves the rest of its drop to the next Ctrl+Z, before the drop
// made before it; a restart between changes nothing.
TEST_F(RecordTest, UndoStoppedMidwayIsResumedBeforeAnyOlderDrop) {
  src.Write(L"old.txt", "old");
  Drop({src / L"old.txt"});
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  src.Write(L"c.txt", "c");
  Drop({src / L"a.txt", src / L"b.txt", src / L"c.txt"});
  {
    // The last moved goes back first: c, then b, where the undo is held and stopped.
    plt::WorkerHold hold([&](const std::wstring& s) { return s == dst / L"b.txt"; });
    plt::PressKey(form->Handle(), 'Z');
    ASSERT_TRUE(hold.WaitReached());
    plt::PressKey(form->Handle(), VK_ESCAPE, false);
    ASSERT_TRUE(plt::WaitForDrops());
  }
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0") + L" (中止)", Status());
  EXPECT_EQ("c", ReadFile(src / L"c.txt"));
  EXPECT_EQ("b", ReadFile(dst / L"b.txt"));
  EXPECT_NE(std::wstring::npos, form->popU->Caption.find(L"  2 件 → "));
  ReadAgain();
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:0"), Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));
  Undo();
  EXPECT_EQ("old", ReadFile(src / L"old.txt"));
}

// A record whose last line lost its line end: the next drop's lines still start lines of
// their own, and the drop is undone.
TEST_F(RecordTest, RecordCutOffMidLineStillTakesTheNextDrop) {
  const std::string cut = "moved\tC:\\half a line";
  ASSERT_TRUE(plt::WriteFileData(Log(), cut));
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ(cut, lines[0]);
  EXPECT_EQ(0u, lines[1].find("drop\t"));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
}

// Lines are on disk within a moment, also while the worker is held up in the middle of a
// drop: a program killed then loses at most that moment of its record.
TEST_F(RecordTest, LinesReachTheDiskWhileTheWorkerIsHeld) {
  for (int i = 0; i < 5; ++i) src.Write(L"t\\f" + Num(i) + L".txt", "f");
  plt::WorkerHold hold([&](const std::wstring& s) { return s == src / L"t\\f3.txt"; });
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  const size_t movedBefore = ListFiles(dst.Path()).size();
  EXPECT_EQ(3u, movedBefore);
  EXPECT_TRUE(plt::PumpUntil([&] {
    const std::vector<std::wstring> names = JournalNames();
    return names.size() == 1 && Count(JournalLines(names[0]), "moved\t") == movedBefore &&
           Count(LogLines(), "moved\t") == movedBefore;
  }, 5000));
  hold.Release();
}

// Old drops leave whole, by count and age, never by size: every drop of the last week and
// at least the last twenty stay. A Ctrl+Z that reaches a drop no longer kept says so.
TEST_F(RecordTest, OldDropsLeaveWholeAndCtrlZSaysSo) {
  form.reset();
  TempDir old(L"old");
  for (int i = 0; i < 25; ++i) {
    const std::wstring id = L"2026010" + Num(1 + i / 10) + L"-00000" + Num(i % 10) + L"000-99991-1";
    old.Write(Num(i) + L".txt", "old");
    WriteJournal(id, Header(id, src.Path(), dst.Path()) + Tab({L"moved", src / (Num(i) + L".txt"), dst / (Num(i) + L".txt"), L"3", L"1", L"1", L"1", L"1"}) +
                         "\r\n" + Tab({L"end", id, L"1", L"0", L"0", L"0.001"}) + "\r\n");
  }
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(26u, names.size());
  size_t forgotten = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::vector<std::string> lines = JournalLines(names[i]);
    const bool gone = lines.size() == 2 && lines[1].rfind("forgotten\t", 0) == 0;
    forgotten += gone;
    EXPECT_EQ(i < 6, gone) << ToUtf8(names[i]) << " " << lines.size() << " " << lines.back();
    EXPECT_EQ(0u, lines[0].find("drop\t"));
  }
  EXPECT_EQ(6u, forgotten);
  // The drops still kept are taken away by hand: the next Ctrl+Z after this window's own
  // drop reaches the ones no longer kept, and says so once for all of them.
  for (size_t i = 6; i + 1 < names.size(); ++i) DeleteFileW((Journals() + names[i]).c_str());
  Undo();
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  Undo();
  EXPECT_EQ(uitext::kUndoForgotten.ja, Status());
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
}

// The window's worker remembers what each journal said; one changed since, in place, by
// another window (here: its drop no longer kept) is read again before Ctrl+Z chooses.
TEST_F(RecordTest, JournalChangedSinceTheLastJobIsReadAgain) {
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  ASSERT_TRUE(IsFile(dst / L"a.txt"));
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(1u, names.size());
  const std::string header = JournalLines(names[0])[0];
  FileIdentity before;
  ASSERT_TRUE(GetFileIdentity(Journals() + names[0], before));
  {
    FileHandle journal(CreateFileW((Journals() + names[0]).c_str(), GENERIC_WRITE, 0, nullptr,
                                   TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(journal);
    const std::string text = header + "\r\n" + Tab({L"forgotten", L"2026-01-01T00:00:00+00:00"}) + "\r\n";
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(journal.get(), text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
  }
  FileIdentity after;
  ASSERT_TRUE(GetFileIdentity(Journals() + names[0], after));
  ASSERT_EQ(before.id, after.id);  // the same file, so only its size and time tell
  // Read again, it is no longer kept, and its own window says so too; then there is
  // nothing to undo.
  Undo();
  EXPECT_EQ(uitext::kUndoForgotten.ja, Status());
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  EXPECT_FALSE(IsFile(src / L"a.txt"));
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
}

// Two windows of one program folder dropping at once: both drops are recorded whole, and
// each window's Ctrl+Z takes back its own drop, not the other's newer one.
TEST_F(RecordTest, TwoWindowsDroppingAtOnceEachTakeBackTheirOwn) {
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) {
    src.Write(L"w1\\d" + Num(i / 100) + L"\\f" + Num(i) + L".txt", "one");
    src.Write(L"w2\\d" + Num(i / 100) + L"\\f" + Num(i) + L".txt", "two");
  }
  const std::wstring prefix = L"Local\\pl-second-" + Num(GetCurrentProcessId());
  auto event = [&](const wchar_t* name) { return CreateEventW(nullptr, TRUE, FALSE, (prefix + name).c_str()); };
  HANDLE ready = event(L"-ready"), go = event(L"-go"), dropped = event(L"-dropped"),
         undo = event(L"-undo"), undone = event(L"-undone"), close = event(L"-close");
  auto signalled = [](HANDLE h) {
    return plt::PumpUntil([h] { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }, 120000);
  };
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --second-window \"" + (dir / L"PathLeap.exe") +
                      L"\" \"" + plt::TrimLast(src.Path()) + L"\" \"" + plt::TrimLast(dst.Path()) + L"\" \"" + (src / L"w2") +
                      L"\" \"" + prefix + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_TRUE(signalled(ready));
  SetEvent(go);
  plt::DropFiles(form->Handle(), {src / L"w1"});
  ASSERT_TRUE(signalled(dropped));
  EXPECT_EQ(L"move:" + Num(kFiles) + L" / no move:0", Status());
  // Every line of both drops, whole, in the readable record and in each drop's journal.
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(2u * kFiles, Count(lines, "moved\t"));
  for (const std::string& l : lines) {
    const std::wstring kind = SplitRecordLine(l)[0];
    EXPECT_TRUE(kind == L"drop" || kind == L"item" || kind == L"moved" || kind == L"folder" ||
                kind == L"end")
        << l;
  }
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(2u, names.size());
  for (const std::wstring& name : names) EXPECT_EQ(size_t{kFiles}, Count(JournalLines(name), "moved\t"));
  // This window's Ctrl+Z: its own drop, though the other's may be newer.
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:" + Num(kFiles) + L" / no undo:0"), Status());
  EXPECT_EQ("one", ReadFile(src / L"w1\\d0\\f0.txt"));
  EXPECT_EQ("two", ReadFile(dst / L"w2\\d0\\f0.txt"));
  // The other window's Ctrl+Z: its own.
  SetEvent(undo);
  ASSERT_TRUE(signalled(undone));
  EXPECT_EQ("two", ReadFile(src / L"w2\\d0\\f0.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  SetEvent(close);
  EXPECT_TRUE(plt::PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 60000));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  for (HANDLE h : {ready, go, dropped, undo, undone, close}) CloseHandle(h);
}

// Large drops keep the drops before them: three drops, two of 30,000 files, and three
// Ctrl+Z take all three back.
TEST_F(RecordTest, ThreeDropsTwoOfThemLargeAreAllTakenBack) {
  constexpr int kLarge = 30000;
  src.Write(L"small.txt", "small");
  for (int i = 0; i < kLarge; ++i) {
    src.Write(L"big1\\d" + Num(i / 1000) + L"\\f" + Num(i) + L".txt", "1");
    src.Write(L"big2\\d" + Num(i / 1000) + L"\\f" + Num(i) + L".txt", "2");
  }
  Drop({src / L"small.txt"});
  Drop({src / L"big1"});
  Drop({src / L"big2"});
  ASSERT_EQ(L"move:" + Num(kLarge) + L" / no move:0", Status());
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:" + Num(kLarge) + L" / no undo:0"), Status());
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:" + Num(kLarge) + L" / no undo:0"), Status());
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_EQ("small", ReadFile(src / L"small.txt"));
  EXPECT_EQ("1", ReadFile(src / L"big1\\d29\\f29999.txt"));
  EXPECT_EQ("2", ReadFile(src / L"big2\\d0\\f0.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
}

// A record of 100 MB: the start-up clean-up reads it through on the worker and Ctrl+Z finds
// its drop there too, while the window keeps answering.
TEST_F(RecordTest, HundredMegabyteRecordKeepsTheWindowAnswering) {
  form.reset();
  const std::wstring partial = GonePartial(dst / L"cut.txt");
  ASSERT_TRUE(plt::WriteFileData(partial, "cut off"));
  {
    // A drop of another process that was killed midway: no closing line, its temporary
    // copy named at the very end.
    const std::wstring id = L"20260101-000000000-99991-1";
    std::string block;
    const std::string moved = Tab({L"moved", src / L"long\\path\\to\\some\\file-name.txt",
                                   dst / L"long\\path\\to\\some\\file-name.txt", L"1", L"1", L"1",
                                   L"1", L"1"}) + "\r\n";
    while (block.size() < 1024 * 1024) block += moved;
    HANDLE h = CreateFileW((Journals() + id + L".log").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      plt::MakeDirs(Journals());
      h = CreateFileW((Journals() + id + L".log").c_str(), GENERIC_WRITE, 0, nullptr,
                      CREATE_ALWAYS, 0, nullptr);
    }
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n;
    const std::string header = Header(id, src.Path(), dst.Path());
    WriteFile(h, header.data(), static_cast<DWORD>(header.size()), &n, nullptr);
    for (int i = 0; i < 100; ++i) WriteFile(h, block.data(), static_cast<DWORD>(block.size()), &n, nullptr);
    const std::string last = Tab({L"partial", partial}) + "\r\n";
    WriteFile(h, last.data(), static_cast<DWORD>(last.size()), &n, nullptr);
    CloseHandle(h);
  }
  Start(Args());
  {
    plt::Pinger pinger(form->Handle(), 0, 1000);
    ASSERT_TRUE(plt::WaitForDrops());
    EXPECT_FALSE(IsFile(partial));
    // This window has made no drop: Ctrl+Z takes back the latest of this user, the big
    // one, whose files are not there.
    plt::PressKey(form->Handle(), 'Z');
    ASSERT_TRUE(plt::PumpUntil([&] { return form->DropsPending(); }, 1000) || !form->DropsPending());
    ASSERT_TRUE(plt::WaitForDrops());
    pinger.Stop();
    EXPECT_GT(pinger.answered(), 10);
    EXPECT_EQ(0, pinger.unanswered()) << "slowest answer " << pinger.slowestMs() << " ms";
  }
  EXPECT_EQ(0u, Status().find(L"undo:0 / no undo:"));
}

// After a drop that did not move everything, the tooltip names the first five entries not
// moved with why, and how many more; Ctrl+R opens the record in the user's editor.
TEST_F(RecordTest, TooltipNamesWhatStayedAndCtrlROpensTheRecord) {
  for (int i = 0; i < 7; ++i) {
    src.Write(L"t\\x" + Num(i) + L".txt", "new");
    dst.Write(L"t\\x" + Num(i) + L".txt", "old");
  }
  src.Write(L"t\\y.txt", "y");
  Drop({src / L"t"});
  EXPECT_EQ(L"move:1 / no move:7", Status());
  const std::wstring hint = form->Label1.Hint();
  size_t named = 0;
  for (size_t at = hint.find(uitext::T(uitext::kWhyExists)); at != std::wstring::npos;
       at = hint.find(uitext::T(uitext::kWhyExists), at + 1))
    ++named;
  EXPECT_EQ(5u, named);
  EXPECT_EQ(std::wstring(uitext::T(uitext::kMoreNotMovedPrefix)) + L"2" + uitext::T(uitext::kMoreNotMovedSuffix),
            hint.substr(hint.rfind(L'\n') + 1));
  // The program the shell gives ".log" files is started on it, the record quoted.
  ui.programAnswers.push_back(L"C:\\Editors\\edit.exe");
  plt::PressKey(form->Handle(), 'R');
  ASSERT_EQ(1u, ui.starts.size());
  EXPECT_EQ((std::vector<std::wstring>{L".log"}), ui.programsAsked);
  EXPECT_EQ(L"open", ui.starts[0].verb);
  EXPECT_EQ(L"C:\\Editors\\edit.exe", ui.starts[0].file);
  EXPECT_EQ(L"\"" + Log() + L"\"", ui.starts[0].params);
}

// Undo reads a journal backwards: every line as reading forwards gives it, whatever its
// line end, across block boundaries, with a line longer than a block left empty at its
// own start, and a last line without its line end.
TEST(LineReaderTest, BackwardsGivesTheLinesForwardsGives) {
  TempDir dir(L"lines");
  const std::string longLine(1024 * 1024 + 77, 'x');
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 40000; ++i) {  // about two blocks of short lines
    std::string line = "moved\t" + std::to_string(i) + std::string(static_cast<size_t>(i % 53), 'a');
    text += line + (i % 3 ? "\n" : "\r\n");
    expected.push_back(line);
    if (i == 20000) {
      text += longLine + "\n";
      expected.push_back("");
    }
  }
  text += "end\tlast";
  expected.push_back("end\tlast");
  const std::wstring path = dir / L"j.log";
  plt::WriteFileData(path, text);
  std::string line;
  ULONGLONG at = 0;
  LineReader reader(path);
  reader.SeekBack(reader.Size());
  std::vector<std::string> got;
  std::vector<ULONGLONG> offsets;
  while (reader.Previous(line, at)) {
    got.push_back(line);
    offsets.push_back(at);
  }
  std::reverse(got.begin(), got.end());
  std::reverse(offsets.begin(), offsets.end());
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(expected[i], got[i]) << i;
  // Each line at the offset where it starts.
  EXPECT_EQ(0u, offsets.front());
  EXPECT_EQ(text.size() - 8, offsets.back());
  EXPECT_EQ(text.find(longLine), offsets[20001]);
  // From a point within the file: the lines before it.
  reader.SeekBack(offsets[3]);
  ASSERT_TRUE(reader.Previous(line, at));
  EXPECT_EQ(expected[2], line);
  EXPECT_EQ(offsets[2], at);
}

// A line built piece by piece is the line made of its whole fields, and reads back as them:
// tabs, line ends and "%" escaped, other text as UTF-8, numbers in full (a file id past
// 2^63 included), empty fields kept.
TEST(RecordLineTest, BuiltLineIsTheLineOfItsFields) {
  // Each field's pieces: the first starts it, the rest go on with it.
  const std::vector<std::vector<std::wstring>> fields = {
      {L"moved"}, {L"C:\\src\\", L"a\tb\r\nc%25.txt"}, {L""}, {L"D:\\写真\\", L"旅行.jpg"}, {L"%"}};
  RecordLineBuilder builder;
  builder.Start();
  std::vector<std::wstring> whole;
  for (const std::vector<std::wstring>& pieces : fields) {
    builder.Field(pieces[0]);
    for (size_t i = 1; i < pieces.size(); ++i) builder.More(pieces[i]);
    std::wstring joined;
    for (const std::wstring& p : pieces) joined += p;
    whole.push_back(joined);
  }
  const ULONGLONG bigId = 0x8000000000001234ull;
  builder.Number(bigId).Number(0).Empty();
  whole.insert(whole.end(), {L"9223372036854780468", L"0", L""});
  const std::string line = builder.Line();
  EXPECT_EQ(RecordLine(whole), line);
  ASSERT_EQ("\r\n", line.substr(line.size() - 2));
  EXPECT_EQ(std::string::npos, line.substr(0, line.size() - 2).find_first_of("\r\n"));
  EXPECT_EQ(whole, SplitRecordLine(line.substr(0, line.size() - 2)));
  // A new line starts empty, and a line of one empty field is only its line end.
  EXPECT_EQ("\r\n", builder.Start().Empty().Line());
  EXPECT_EQ("a\tb\r\n", builder.Start().Field(L"a").Field(L"b").Line());
}

namespace {

// A drop's name as NewJobId gives it, for a drop begun at `time` (UTC) by a process gone.
std::wstring IdAt(ULONGLONG time) {
  FILETIME f{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  SYSTEMTIME t;
  FileTimeToSystemTime(&f, &t);
  auto two = [](int v) { return (v < 10 ? L"0" : L"") + Num(static_cast<ULONGLONG>(v)); };
  return Num(t.wYear) + two(t.wMonth) + two(t.wDay) + L"-" + two(t.wHour) + two(t.wMinute) +
         two(t.wSecond) + L"000-" + kGonePid + L"-1";
}

ULONGLONG CreatedAt(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return (static_cast<ULONGLONG>(data.ftCreationTime.dwHighDateTime) << 32) |
         data.ftCreationTime.dwLowDateTime;
}

}  // namespace

// Journals planted beside a user's files, each on its own, as anyone who can write the
// journals' folder could: whatever they say, the start and Ctrl+Z move, delete, remove and
// make nothing of the user's.
TEST_F(RecordTest, PlantedJournalsTouchNothingOfTheUsers) {
  TempDir other(L"other");
  const std::wstring away = L"pl-victim-" + Num(GetCurrentProcessId()) + L"-" + Num(GetTickCount());
  other.Write(L"keep.txt", "outside");
  dst.Write(away + L"\\victim.txt", "the user's, in the destination");
  ASSERT_TRUE(CreateHardLinkW((dst / (away + L".txt")).c_str(), (other / L"keep.txt").c_str(), nullptr));
  dst.MakeDir(L"users-folder");
  // Shaped as a temporary copy of the very process the journal names, but outside the
  // destination; and one inside it, named for another process.
  const std::wstring shaped = GonePartial(other / L"precious.txt");
  ASSERT_TRUE(plt::WriteFileData(shaped, "precious"));
  const std::wstring foreign = PartialCopyName(dst / L"x.txt");
  ASSERT_TRUE(plt::WriteFileData(foreign, "another process's"));
  FileIdentity victim, link;
  DWORD volume = 0;
  ASSERT_TRUE(GetFileIdentity(dst / (away + L"\\victim.txt"), victim));
  ASSERT_TRUE(GetFileIdentity(dst / (away + L".txt"), link));
  ASSERT_TRUE(GetVolumeSerial(dst.Path(), volume));
  // The other drive's own serial number, as one who plants a line can read it.
  DWORD farVolume = 0;
  ASSERT_TRUE(GetVolumeSerial(L"Z:\\", farVolume));
  auto moved = [&](const std::wstring& source, const std::wstring& target, const FileIdentity& t,
                   const std::wstring& root) {
    std::string line = Tab({L"moved", source, target, Num(t.stamp.size), Num(t.stamp.written),
                            Num(volume), Num(t.id.low), Num(farVolume)});
    if (!root.empty()) line += "\t" + ToUtf8(root);
    return line + "\r\n";
  };
  const std::wstring victimSource = L"Z:\\" + away + L"\\victim.txt";
  // Each journal is of a drop begun after the user's files were made.
  const std::wstring id = IdAt(CreatedAt(dst / L"users-folder") + 20000000);
  auto closed = [&](const std::string& body, int files) {
    return Header(id, src.Path(), dst.Path()) + body +
           Tab({L"end", id, Num(static_cast<ULONGLONG>(files)), L"0", L"0", L"0.001"}) + "\r\n";
  };
  const struct {
    const char* what;
    std::string journal;
  } planted[] = {
      {"temporary copies outside the destination or of another process",
       Header(id, src.Path(), dst.Path()) + Tab({L"partial", shaped}) + "\r\n" +
           Tab({L"partial", foreign}) + "\r\n"},
      {"a folder the drop did not make", closed(Tab({L"folder", dst / L"users-folder\\"}) + "\r\n", 1)},
      {"a file from another drive, without its root", closed(moved(victimSource, dst / (away + L"\\victim.txt"), victim, L""), 1)},
      {"a file from another drive, the source folder named as its root",
       closed(moved(victimSource, dst / (away + L"\\victim.txt"), victim, src.Path()), 1)},
      {"a file from another drive, another drive's root named",
       closed(moved(victimSource, dst / (away + L"\\victim.txt"), victim, L"C:\\"), 1)},
      {"a link of an outside file in the destination",
       closed(moved(L"Z:\\" + away + L".txt", dst / (away + L".txt"), link, L""), 1)},
  };
  for (const auto& p : planted) {
    SCOPED_TRACE(p.what);
    form.reset();
    for (const std::wstring& name : JournalNames()) DeleteFileW((Journals() + name).c_str());
    WriteJournal(id, p.journal);
    ReadAgain();
    Undo();
    EXPECT_EQ("precious", ReadFile(shaped));
    EXPECT_EQ("another process's", ReadFile(foreign));
    EXPECT_TRUE(IsDir(dst / L"users-folder"));
    EXPECT_EQ("the user's, in the destination", ReadFile(dst / (away + L"\\victim.txt")));
    EXPECT_EQ("outside", ReadFile(dst / (away + L".txt")));
    EXPECT_EQ("outside", ReadFile(other / L"keep.txt"));
    EXPECT_FALSE(IsDir(L"Z:\\" + away));
    EXPECT_FALSE(IsFile(L"Z:\\" + away + L".txt"));
    EXPECT_TRUE(ListFiles(src.Path()).empty());
  }
}

// An older journal rewritten in place between two Ctrl+Z, keeping its size, its last write
// and its file id, so that the folder's listing shows it unchanged: the second Ctrl+Z reads
// what it now says, and moves nothing that its drop did not move there.
TEST_F(RecordTest, JournalRewrittenInPlaceBetweenTwoUndosMovesNothingOfTheUsers) {
  const std::wstring away = L"pl-victim-" + Num(GetCurrentProcessId()) + L"-" + Num(GetTickCount());
  src.Write(away + L"\\a.txt", "a");
  Drop({src / away});
  src.Write(L"b.txt", "b");
  Drop({src / L"b.txt"});
  dst.Write(away + L"\\victim.txt", "the user's");
  Undo();
  ASSERT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(2u, names.size());
  const std::wstring older = Journals() + names[0];
  FileIdentity before, victim;
  DWORD volume = 0;
  ASSERT_TRUE(GetFileIdentity(older, before));
  ASSERT_TRUE(GetFileIdentity(dst / (away + L"\\victim.txt"), victim));
  ASSERT_TRUE(GetVolumeSerial(dst.Path(), volume));
  DWORD farVolume = 0;
  ASSERT_TRUE(GetVolumeSerial(L"Z:\\", farVolume));
  // Its moved line now names the user's file, from another drive's root, padded to the
  // same length.
  std::string text = ReadFile(older);
  const size_t at = text.find("moved\t");
  ASSERT_NE(std::string::npos, at);
  const size_t end = text.find("\r\n", at);
  std::string line = Tab({L"moved", L"Z:\\" + away + L"\\victim.txt", dst / (away + L"\\victim.txt"),
                          Num(victim.stamp.size), Num(victim.stamp.written), Num(volume),
                          Num(victim.id.low), Num(farVolume)});
  ASSERT_LE(line.size() + 1, end - at);
  line += "\t" + std::string(end - at - line.size() - 1, 'x');
  text.replace(at, end - at, line);
  {
    HANDLE h = CreateFileW(older.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr));
    FILETIME w{static_cast<DWORD>(before.stamp.written), static_cast<DWORD>(before.stamp.written >> 32)};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &w));
    CloseHandle(h);
  }
  FileIdentity after;
  ASSERT_TRUE(GetFileIdentity(older, after));
  ASSERT_TRUE(after.stamp == before.stamp);
  ASSERT_EQ(before.id, after.id);
  Undo();
  EXPECT_EQ("the user's", ReadFile(dst / (away + L"\\victim.txt")));
  EXPECT_EQ("a", ReadFile(dst / (away + L"\\a.txt")));
  EXPECT_FALSE(IsDir(L"Z:\\" + away));
  EXPECT_EQ(std::vector<std::wstring>{L"b.txt"}, ListFiles(src.Path()));
}

// A drop killed midway, in a process of its own held after some files and ended by the
// test: once a start has closed its journal, every file it had moved is on record, its last
// group's included, and one Ctrl+Z takes them all back.
TEST_F(RecordTest, DropKilledMidwayIsTakenBackWhole) {
  constexpr int kFiles = 1300, kHeldAfter = 700;
  for (int i = 0; i < kFiles; ++i)
    src.Write(L"k\\d" + Num(i / 10) + L"\\f" + Num(i) + L".txt", "k");
  ASSERT_TRUE(plt::DropHeldAndKilled(dir / L"PathLeap.exe", src.Path(), dst.Path(), src / L"k",
                                     kHeldAfter));
  const size_t moved = ListFiles(dst.Path()).size();
  EXPECT_EQ(size_t{kHeldAfter}, moved);
  ReadAgain();
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(1u, names.size());
  EXPECT_EQ(moved, Count(JournalLines(names[0]), "moved\t"));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:" + Num(moved) + L" / no undo:0"), Status());
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ(size_t{kFiles}, ListFiles(src.Path()).size());
}

// What a killed drop wrote ahead, read when its journal is closed: the files of its last
// group without a line of their own that are at their targets as planned are put on record;
// one still at its source, or another file at its target, is not. The file beside the
// journal goes with it, as does one whose journal is closed or gone.
TEST_F(RecordTest, FilesWrittenAheadAreOnRecordWhenTheJournalIsClosed) {
  src.Write(L"c.txt", "c, never moved");
  dst.Write(L"a.txt", "a");
  dst.Write(L"b.txt", "b");
  dst.Write(L"d.txt", "another file where d was to go");
  FileIdentity a, b, c, d;
  DWORD volume = 0;
  ASSERT_TRUE(GetFileIdentity(dst / L"a.txt", a));
  ASSERT_TRUE(GetFileIdentity(dst / L"b.txt", b));
  ASSERT_TRUE(GetFileIdentity(src / L"c.txt", c));
  ASSERT_TRUE(GetFileIdentity(dst / L"d.txt", d));
  ASSERT_TRUE(GetVolumeSerial(dst.Path(), volume));
  auto fields = [&](const wchar_t* name, const FileIdentity& t, ULONGLONG id) {
    return Tab({src / name, dst / name, Num(t.stamp.size), Num(t.stamp.written), Num(volume),
                Num(id), Num(volume), src.Path()});
  };
  form.reset();
  const std::wstring id = L"20260101-000000000-99991-1";
  WriteJournal(id, Header(id, src.Path(), dst.Path()) + "moved\t" + fields(L"a.txt", a, a.id.low) + "\r\n");
  const std::wstring ahead = ExcludeTrailingDelim(Journals()) + L".ahead\\";
  ASSERT_TRUE(plt::WriteFileData(
      ahead + id + L".ahead",
      "ahead\t0\t4\t2\t1\r\nplanned\t" + fields(L"a.txt", a, a.id.low) + "\r\nplanned\t" +
          fields(L"b.txt", b, b.id.low) + "\r\nplanned\t" + fields(L"c.txt", c, c.id.low) +
          "\r\nplanned\t" + fields(L"d.txt", d, d.id.low + 1) + "\r\n"));
  // Left by drops whose journals are closed or gone.
  const std::wstring closedId = L"20260101-000001000-99991-2";
  WriteJournal(closedId, Header(closedId, src.Path(), dst.Path()) +
                             Tab({L"end", closedId, L"0", L"0", L"0", L"0.001"}) + "\r\n");
  ASSERT_TRUE(plt::WriteFileData(ahead + closedId + L".ahead", "ahead\t0\t0\t2\t1\r\n"));
  ASSERT_TRUE(plt::WriteFileData(ahead + L"20250101-000000000-99991-3.ahead", "ahead\t0\t0\t2\t1\r\n"));
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  const std::vector<std::string> lines = JournalLines(id + L".log");
  EXPECT_EQ(2u, Count(lines, "moved\t"));
  EXPECT_EQ(1u, Count(lines, "moved\t" + fields(L"b.txt", b, b.id.low)));
  EXPECT_EQ(1u, Count(lines, Tab({L"end", id, L"2", L"0", L"0"})));
  EXPECT_TRUE(ListFiles(ahead).empty());
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:0"), Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("c, never moved", ReadFile(src / L"c.txt"));
  EXPECT_EQ("another file where d was to go", ReadFile(dst / L"d.txt"));
  EXPECT_FALSE(IsFile(src / L"d.txt"));
}
