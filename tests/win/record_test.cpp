// The record of drops and undo with Ctrl+Z, on a real window and real files.
#include "platform/files.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::IsDir;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Tab(std::initializer_list<std::wstring> fields) {
  std::string line;
  for (const std::wstring& f : fields) line += (line.empty() ? "" : "\t") + ToUtf8(f);
  return line;
}

}  // namespace

class RecordTest : public plt::StartedFormTest {
 protected:
  std::wstring Log() const { return dir / L"PathLeap.log"; }
  std::vector<std::string> LogLines() const { return SplitLines(ReadFile(Log())); }
  void Undo() {
    plt::PressKey(form->Handle(), 'Z');
    ASSERT_TRUE(plt::WaitForDrops());
  }
};

// Every entry of a drop, with full paths, in UTF-8: a name outside the code page included.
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
  EXPECT_EQ(Status() + L"\n" + uitext::T(uitext::kLeftBehindPrefix) + L"2" + uitext::T(uitext::kRecordedIn) + Log(),
            form->Label1.Hint());
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(7u, lines.size());
  // The header: the time, the folders and the drop's name, which the closing line repeats.
  const std::string header = Tab({L"drop"});
  ASSERT_EQ(0u, lines[0].find(header));
  const std::string id = lines[0].substr(lines[0].rfind('\t') + 1);
  EXPECT_NE(std::string::npos, lines[0].find(Tab({src.Path(), dst.Path()})));
  EXPECT_EQ(Tab({L"end"}) + "\t" + id + "\tmove:2 / no move:1\tleft:2", lines.back());
  auto has = [&](const std::string& prefix) {
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has(Tab({L"moved", src / L"t\\a.txt", dst / L"t\\a.txt"}) + "\t1\t"));
  EXPECT_TRUE(has(Tab({L"moved", src / euro, dst / euro})));
  EXPECT_TRUE(has(Tab({L"exists", src / L"t\\b.txt", dst / L"t\\b.txt"})));
  EXPECT_TRUE(has(Tab({L"left", src / L"t\\.env"})));
  EXPECT_TRUE(has(Tab({L"left", src / L"t\\.git"})));
  EXPECT_FALSE(has(Tab({L"folder"})));  // t\ was there already
  EXPECT_EQ("e", ReadFile(dst / euro));
}

TEST_F(RecordTest, RecordPastItsSizeBecomesTheOldOne) {
  const std::string old(RecordWriter::kRotateSize + 1, 'x');
  ASSERT_TRUE(plt::WriteFileData(Log(), old));
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  EXPECT_EQ(old, ReadFile(Log() + L".1"));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(0u, lines[1].find(Tab({L"moved", src / L"a.txt"})));
}

// A record that cannot be written never stops a drop; the tooltip says so.
TEST_F(RecordTest, UnwritableRecordLeavesTheDropWhole) {
  ASSERT_TRUE(CreateDirectoryW(Log().c_str(), nullptr));  // a folder where the file would be
  src.Write(L"a.txt", "a");
  src.Write(L"s\\b.txt", "b");
  Drop({src / L"a.txt", src / L"s"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"s\\b.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ(Status() + L"\n" + uitext::T(uitext::kRecordNotWritten) + Log(), form->Label1.Hint());
  EXPECT_FALSE(form->popU->Enabled);
}

// Undo moves a tree back: the folders the drop made go, a folder that was there stays.
TEST_F(RecordTest, UndoOfATreeRemovesOnlyTheFoldersTheDropMade) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\s\\u\\b.txt", "b");
  dst.MakeDir(L"t");
  Drop({src / L"t"});
  ASSERT_EQ(L"move:2 / no move:0", Status());
  EXPECT_TRUE(form->popU->Enabled);
  Undo();
  EXPECT_EQ(L"undo:2 / no undo:0", Status());
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"t\\s\\u\\b.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_FALSE(IsDir(dst / L"t\\s"));
  EXPECT_TRUE(IsDir(dst / L"t"));
  EXPECT_FALSE(form->popU->Enabled);  // undone, and no drop before it
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(0u, lines.back().find("undoend\t"));
  Undo();  // nothing more to undo: nothing moves
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
}

TEST_F(RecordTest, UndoAfterARestartAndTwoUndosGoTwoDropsBack) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  Drop({src / L"a.txt"});
  Drop({src / L"b.txt"});
  Restart(Args());
  ASSERT_TRUE(plt::PumpUntil([&] { return form->popU->Enabled; }));
  Undo();
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  Undo();
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
}

// A file whose place at the source was taken meanwhile, or that changed at the target,
// stays where it is and is counted as not undone.
TEST_F(RecordTest, UndoLeavesWhatItCannotTakeBack) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  src.Write(L"c.txt", "c");
  Drop({src / L"a.txt", src / L"b.txt", src / L"c.txt"});
  src.Write(L"a.txt", "a new one");
  dst.Write(L"c.txt", "changed since");
  Undo();
  EXPECT_EQ(L"undo:1 / no undo:2", Status());
  EXPECT_EQ("a new one", ReadFile(src / L"a.txt"));
  EXPECT_EQ("a", ReadFile(dst / L"a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("changed since", ReadFile(dst / L"c.txt"));
  EXPECT_FALSE(IsFile(src / L"c.txt"));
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

// A temporary copy the record names and that a cut-off move left is removed at the next
// start; a file the program did not make stays, whatever its name or the record says.
TEST_F(RecordTest, LeftoverTemporaryCopyIsRemovedAtTheNextStart) {
  const std::wstring partial = PartialCopyName(dst / L"x.txt");
  ASSERT_TRUE(IsPartialCopyName(partial));
  ASSERT_TRUE(plt::WriteFileData(partial, "cut off"));
  dst.Write(L".x.txt.pathleap-partial", "the user's");
  dst.Write(L"named.txt", "named in a hand-edited record");
  const std::string record =
      Tab({L"drop", L"2026-01-01 00:00:00", src.Path(), dst.Path(), L"old-1"}) + "\r\n" +
      Tab({L"partial", partial}) + "\r\n" + Tab({L"partial", dst / L"named.txt"}) + "\r\n" +
      Tab({L"partial", dst / L".x.txt.pathleap-partial"}) + "\r\n";
  form.reset();
  ASSERT_TRUE(plt::WriteFileData(Log(), record));
  Start(Args());
  EXPECT_TRUE(plt::PumpUntil([&] { return !IsFile(partial); }));
  EXPECT_EQ("the user's", ReadFile(dst / L".x.txt.pathleap-partial"));
  EXPECT_EQ("named in a hand-edited record", ReadFile(dst / L"named.txt"));
}

// A damaged or hand-edited record never makes undo move a file the program did not move
// there, nor replace one; what it cannot undo it counts.
TEST_F(RecordTest, DamagedRecordUndoesOnlyWhatItSafelyCan) {
  TempDir other(L"other");
  other.Write(L"precious.txt", "precious");
  src.Write(L"a.txt", "a");
  dst.Write(L"b.txt", "b at the target, never moved by the program");
  FileStamp stampB, stampPrecious;
  ASSERT_TRUE(GetFileStamp(dst / L"b.txt", stampB));
  ASSERT_TRUE(GetFileStamp(other / L"precious.txt", stampPrecious));
  auto num = [](ULONGLONG v) { return std::to_wstring(v); };
  std::string record =
      "garbage without tabs\r\n\xff\xfe\t\x80\r\n" +
      Tab({L"drop", L"t", src.Path(), dst.Path(), L"forged"}) + "\r\n" +
      // a target outside the drop's destination
      Tab({L"moved", src / L"precious.txt", other / L"precious.txt", num(stampPrecious.size),
           num(stampPrecious.written)}) + "\r\n" +
      // a source that does not end with the target's path below the destination
      Tab({L"moved", other / L"elsewhere.txt", dst / L"b.txt", num(stampB.size),
           num(stampB.written)}) + "\r\n" +
      // the right shape, the wrong stamp
      Tab({L"moved", src / L"b.txt", dst / L"b.txt", L"1", L"2"}) + "\r\n" +
      Tab({L"moved", src / L"cut"}) + "\r\n" + Tab({L"folder", other.Path()}) + "\r\n";
  form.reset();
  ASSERT_TRUE(plt::WriteFileData(Log(), record));
  Start(Args());
  ASSERT_TRUE(plt::PumpUntil([&] { return form->popU->Enabled; }));
  Undo();
  EXPECT_EQ(L"undo:0 / no undo:3", Status());
  EXPECT_EQ("precious", ReadFile(other / L"precious.txt"));
  EXPECT_EQ("b at the target, never moved by the program", ReadFile(dst / L"b.txt"));
  EXPECT_FALSE(IsFile(src / L"b.txt"));
  EXPECT_FALSE(IsFile(other / L"elsewhere.txt"));
  EXPECT_TRUE(IsDir(other.Path()));
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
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
  EXPECT_EQ(L"undo:2 / no undo:0", Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"old.txt"));  // the drop before stays
}
