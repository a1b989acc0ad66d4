// Undo that gives up nothing it could still do, respects an undo under way in another
// window, and says what it found: on a real window, real files and real processes.
#include <algorithm>

#include "platform/fs/folders.h"
#include "platform/fs/identity.h"
#include "platform/fs/partial.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "pinger.h"
#include "record_fixture.h"
#include "testbed.h"

using namespace pl;
using plt::IsDir;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;
using namespace plt::records;

// Names ending in a dot or a blank, of files and of folders, go with their drop and come
// back with its undo like any other name; a name that differs from another only by them is
// never taken for it.
TEST_F(RecordTest, NamesEndingInADotOrABlankComeBackWithTheirDrop) {
  std::vector<std::wstring> names = {L"t\\trail.",          L"t\\trail ",  L"t\\dots...",
                                     L"t\\dt.\\in.txt",      L"t\\dt.\\end. ", L"t\\sp \\x.txt",
                                     L"t\\same",             L"t\\same."};
  std::sort(names.begin(), names.end());
  for (const std::wstring& n : names) src.Write(n, ToUtf8(n));
  ASSERT_EQ(names, ListFiles(src.Path()));
  Drop({src / L"t"});
  ASSERT_EQ(L"move:" + Num(names.size()) + L" / no move:0", Status());
  ASSERT_EQ(names, ListFiles(dst.Path()));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:" + Num(names.size()) + L" / no undo:0"), Status());
  EXPECT_EQ(names, ListFiles(src.Path()));
  for (const std::wstring& n : names) EXPECT_EQ(ToUtf8(n), ReadFile(src / n)) << ToUtf8(n);
  // The folders the drop made went too, "dt." and "sp " among them.
  EXPECT_FALSE(IsDir(dst / L"t"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ(0u, Count(LogLines(), "notundone\t"));
}

namespace {

// A second window of the same program folder in a process of its own (the test program
// run with --second-window), driven through its named events.
class OtherWindow {
 public:
  OtherWindow() : prefix_(L"Local\\pl-other-" + Num(GetCurrentProcessId())) {
    for (const wchar_t* name : {L"-ready", L"-go", L"-dropped", L"-undo", L"-undone", L"-close",
                                L"-held", L"-release"})
      events_.push_back({name, CreateEventW(nullptr, TRUE, FALSE, (prefix_ + name).c_str())});
  }
  ~OtherWindow() {
    if (process_.hProcess) {
      Signal(L"-close");
      if (!plt::PumpUntil([&] { return Ended(); }, 60000)) TerminateProcess(process_.hProcess, 1);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    for (const auto& e : events_) CloseHandle(e.second);
  }
  // Its undo held before `target` goes back; it drops nothing.
  bool StartHeldUndo(const std::wstring& program, const TempDir& src, const TempDir& dst,
                     const std::wstring& target) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --second-window \"" + program + L"\" \"" +
                        plt::TrimLast(src.Path()) + L"\" \"" + plt::TrimLast(dst.Path()) + L"\" \"" +
                        target + L"\" \"" + prefix_ + L"\" hold-undo";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(self, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &process_))
      return false;
    if (!WaitFor(L"-ready")) return false;
    Signal(L"-go");
    if (!WaitFor(L"-dropped")) return false;
    Signal(L"-undo");
    return WaitFor(L"-held");
  }
  void Signal(const wchar_t* name) { SetEvent(Event(name)); }
  bool WaitFor(const wchar_t* name) {
    HANDLE h = Event(name);
    return plt::PumpUntil([h] { return WaitForSingleObject(h, 0) == WAIT_OBJECT_0; }, 120000, h);
  }
  bool Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
  // Ended by the system, as a kill ends it: nothing of it runs on.
  bool Kill() {
    TerminateProcess(process_.hProcess, 9);
    return plt::PumpUntil([&] { return Ended(); }, 30000, process_.hProcess);
  }

 private:
  HANDLE Event(const wchar_t* name) const {
    for (const auto& e : events_)
      if (e.first == name) return e.second;
    return nullptr;
  }
  std::wstring prefix_;
  std::vector<std::pair<std::wstring, HANDLE>> events_;
  PROCESS_INFORMATION process_{};
};

// "MM/DD hh:mm" from a record's time, as the undo item shows it.
std::wstring Shown(const std::wstring& time) {
  return time.substr(5, 2) + L"/" + time.substr(8, 2) + L" " + time.substr(11, 5);
}

// The journal's text with its line ends made CR alone, as some editors save it.
std::string CrOnly(std::string text) {
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1))
    text.erase(at + 1, 1);
  return text;
}

}  // namespace

// An undo refused for a reason that passes (the source folder read-only) leaves those
// files still to take back, and says so under its counts; once the folder may be written
// again, the next Ctrl+Z brings the rest back, before the drop made before it.
TEST_F(RecordTest, UndoRefusedForNowIsTakenUpAgainBeforeAnOlderDrop) {
  src.Write(L"old.txt", "old");
  Drop({src / L"old.txt"});
  src.Write(L"ro\\a.txt", "a");
  src.Write(L"ro\\b.txt", "b");
  src.Write(L"c.txt", "c");
  Drop({src / L"ro", src / L"c.txt"});
  ASSERT_EQ(L"move:3 / no move:0", Status());
  src.MakeDir(L"ro");
  ASSERT_EQ(0, plt::RunUnix("/bin/chmod a-w " + plt::UnixPath(src / L"ro")));
  if (plt::WriteFileData(src / L"ro\\probe", "")) GTEST_SKIP() << "folders without write permission can be written here";
  Undo();
  plt::RunUnix("/bin/chmod u+w " + plt::UnixPath(src / L"ro"));
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:2"), Status());
  EXPECT_EQ("c", ReadFile(src / L"c.txt"));
  EXPECT_EQ("a", ReadFile(dst / L"ro\\a.txt"));
  EXPECT_EQ(Status() + L"\n2" + uitext::kNotYetTakenBack.ja, form->Label1.Hint());
  const std::vector<std::string> lines = LogLines();
  for (const wchar_t* name : {L"ro\\a.txt", L"ro\\b.txt"})
    EXPECT_EQ(1u, Count(lines, Tab({L"notundone", dst / name, src / name, L"refused", Num(ERROR_ACCESS_DENIED)})));
  EXPECT_EQ(L"2", SplitRecordLine(lines.back())[4]);  // still to be taken back
  // The item names that drop again, with what is left of it.
  EXPECT_NE(std::wstring::npos, form->popU->Caption.find(L"  2 件 → " + LastName(dst.Path())));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:0"), Status());
  EXPECT_EQ(Status(), form->Label1.Hint());
  EXPECT_EQ("a", ReadFile(src / L"ro\\a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"ro\\b.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_EQ("old", ReadFile(src / L"old.txt"));
}

// While another window takes a drop back, Ctrl+Z here leaves that drop to it and says so,
// and takes back no older drop meanwhile; once that undo has ended, Ctrl+Z goes on.
TEST_F(RecordTest, UndoUnderWayInAnotherWindowIsLeftToIt) {
  src.Write(L"old.txt", "old");
  Drop({src / L"old.txt"});
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) src.Write(name, "x");
  Drop({src / L"a.txt", src / L"b.txt", src / L"c.txt"});
  ReadAgain();  // the window that made both has ended: either window may take them back
  OtherWindow other;
  // Its undo has put c back and holds before b.
  ASSERT_TRUE(other.StartHeldUndo(dir / L"PathLeap.exe", src, dst, dst / L"b.txt"));
  ASSERT_EQ("x", ReadFile(src / L"c.txt"));
  Undo();
  EXPECT_EQ(uitext::kUndoElsewhere.ja, Status());
  EXPECT_EQ("x", ReadFile(dst / L"a.txt"));
  EXPECT_EQ("x", ReadFile(dst / L"b.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));
  EXPECT_EQ(1u, Count(LogLines(), "undo\t"));
  other.Signal(L"-release");
  ASSERT_TRUE(other.WaitFor(L"-undone"));
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.txt"}), ListFiles(src.Path()));
  Undo();
  EXPECT_EQ(L"undo:1 / no undo:0  " + NamedDrop(JournalNames().front(), 1), Status());
  EXPECT_EQ("old", ReadFile(src / L"old.txt"));
}

// A drop no longer kept says so in the window that made it, and in every other window
// once; then there is nothing to undo.
TEST_F(RecordTest, DropNoLongerKeptSaysSoInEveryWindow) {
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(1u, names.size());
  // As the program leaves a drop it no longer keeps: its header, then the line that says so.
  WriteJournal(names[0].substr(0, names[0].size() - 4),
               JournalLines(names[0])[0] + "\r\n" + Tab({L"forgotten", L"2026-01-01T00:00:00+00:00"}) + "\r\n");
  for (int window = 0; window < 2; ++window) {
    Undo();
    EXPECT_EQ(uitext::kUndoForgotten.ja, Status()) << window;
    Undo();
    EXPECT_EQ(uitext::kNothingToUndo.ja, Status()) << window;
    EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
    ReadAgain();
  }
  EXPECT_EQ(1u, Count(JournalLines(names[0]), "told\t"));
}

// A journal another program holds open without sharing it is named in the status, each
// time, by what the window knows of it (by a new window, by when it was made), and no older
// drop is taken back meanwhile; once it is let go, Ctrl+Z takes its drop back.
TEST_F(RecordTest, JournalHeldByAnotherProgramIsNamedUntilLetGo) {
  src.Write(L"old.txt", "old");
  Drop({src / L"old.txt"});
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) src.Write(name, "x");
  Drop({src / L"a.txt", src / L"b.txt", src / L"c.txt"});
  const std::wstring name = JournalNames().back();
  const std::vector<std::wstring> header = SplitRecordLine(JournalLines(name)[0]);
  FileHandle held(CreateFileW((Journals() + name).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  const std::wstring named = std::wstring(uitext::kUndoUnreadable.ja) + Shown(header[1]);
  for (int i = 0; i < 2; ++i) {
    Undo();
    EXPECT_EQ(named + L" 3 件 → " + LastName(dst.Path()), Status()) << i;
  }
  // A new window has not read it: it knows when the drop was made, from its name.
  ReadAgain();
  Undo();
  {
    ULONGLONG began = 0;
    ASSERT_TRUE(journal::IdTime(header[4], began));
    FILETIME f{static_cast<DWORD>(began), static_cast<DWORD>(began >> 32)};
    SYSTEMTIME utc, local;
    ASSERT_TRUE(FileTimeToSystemTime(&f, &utc));
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
    wchar_t shown[16];
    wsprintfW(shown, L"%02d/%02d %02d:%02d", local.wMonth, local.wDay, local.wHour, local.wMinute);
    EXPECT_EQ(uitext::kUndoUnreadable.ja + std::wstring(shown), Status());
  }
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"c.txt", L"old.txt"}), ListFiles(dst.Path()));
  held.reset();
  Undo();
  EXPECT_EQ(L"undo:3 / no undo:0  " + NamedDrop(name, 3), Status());
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));
}

// A journal whose lines end in a CR alone is named once in each window, by its header, in
// the user's language; the next Ctrl+Z goes on to the drop before it.
TEST_F(RecordTest, JournalWithCrOnlyLineEndsIsNamedOnceThenPassed) {
  src.Write(L"old.txt", "old");
  Drop({src / L"old.txt"});
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) src.Write(name, "x");
  Drop({src / L"a.txt", src / L"b.txt", src / L"c.txt"});
  const std::wstring name = JournalNames().back();
  const std::string text = ReadFile(Journals() + name);
  const std::wstring time = Shown(SplitRecordLine(SplitLines(text)[0])[1]);
  ASSERT_TRUE(plt::WriteFileData(Journals() + name, CrOnly(text)));
  Undo();
  EXPECT_EQ(uitext::kUndoUnreadable.ja + time + L" 3 件 → " + LastName(dst.Path()), Status());
  EXPECT_EQ("x", ReadFile(dst / L"a.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));
  uitext::SetJapaneseForTesting(0);
  ReadAgain();
  Undo();
  uitext::SetJapaneseForTesting(-1);
  EXPECT_EQ(L"That move's record cannot be read: " + time + L" 3 files → " + LastName(dst.Path()), Status());
  Undo();
  EXPECT_EQ(L"undo:1 / no undo:0  " + NamedDrop(JournalNames().front(), 1), Status());
  EXPECT_EQ("old", ReadFile(src / L"old.txt"));
  EXPECT_EQ("x", ReadFile(dst / L"a.txt"));
}

// An undo killed midway is taken up again by the next Ctrl+Z, which counts only what it
// does itself: the files the killed undo had put back are neither taken back by it nor
// left, also where the killed undo's last lines never reached the disk.
TEST_F(RecordTest, UndoResumedAfterAKillCountsOnlyWhatItDoes) {
  for (int i = 0; i < 5; ++i) src.Write(L"f" + Num(i) + L".txt", "f");
  std::vector<std::wstring> items;
  for (int i = 0; i < 5; ++i) items.push_back(src / (L"f" + Num(i) + L".txt"));
  Drop(items);
  ReadAgain();
  {
    OtherWindow other;
    // The last moved go back first: f4, f3 and f2 are back when it is held before f1.
    ASSERT_TRUE(other.StartHeldUndo(dir / L"PathLeap.exe", src, dst, dst / L"f1.txt"));
    ASSERT_TRUE(other.Kill());
  }
  ASSERT_EQ((std::vector<std::wstring>{L"f2.txt", L"f3.txt", L"f4.txt"}), ListFiles(src.Path()));
  // The worst a kill does: the undo's lines of its last quarter second are lost.
  const std::wstring name = JournalNames().back();
  std::string kept;
  for (const std::string& line : JournalLines(name))
    if (line.rfind("undone\t", 0) != 0) kept += line + "\r\n";
  ASSERT_TRUE(plt::WriteFileData(Journals() + name, kept));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:0"), Status());
  EXPECT_EQ(5u, ListFiles(src.Path()).size());
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  const std::vector<std::wstring> end = SplitRecordLine(JournalLines(name).back());
  EXPECT_EQ((std::vector<std::wstring>{L"undoend", end[1], L"2", L"0", L"0"}),
            std::vector<std::wstring>(end.begin(), end.begin() + 5));
  EXPECT_EQ(5u, Count(JournalLines(name), "undone\t"));
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
}

// The source folder not there (renamed away, as a drive that is not plugged in) keeps the
// drop's files to take back, with the system's reason; once it is there again, Ctrl+Z
// brings them back before the drop made before.
TEST_F(RecordTest, SourceFolderNotThereKeepsTheDropToTakeBack) {
  src.Write(L"old.txt", "old");
  Drop({src / L"old.txt"});
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  Drop({src / L"a.txt", src / L"b.txt"});
  const std::wstring aside = plt::TrimLast(src.Path()) + L"-aside";
  ASSERT_TRUE(MoveFileW(plt::TrimLast(src.Path()).c_str(), aside.c_str()));
  Undo();
  ASSERT_TRUE(MoveFileW(aside.c_str(), plt::TrimLast(src.Path()).c_str()));
  EXPECT_EQ(plt::Undone(L"undo:0 / no undo:2"), Status());
  EXPECT_EQ(Status() + L"\n2" + uitext::kNotYetTakenBack.ja, form->Label1.Hint());
  size_t unreached = 0;
  for (const std::string& line : LogLines()) {
    const std::vector<std::wstring> f = SplitRecordLine(line);
    unreached += f.size() == 6 && f[0] == L"notundone" && f[3] == L"volume" && f[4] != L"0";
  }
  EXPECT_EQ(2u, unreached);
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:0"), Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));
}
