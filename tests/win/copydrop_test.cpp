// Copy or move as the keys say, through the drop target's own entry points (an X11 drag
// carries no keys): Ctrl copies, Shift or no key moves, Ctrl+Shift and Alt are not taken,
// and nothing is done that the drag's source does not allow. A copy leaves its source as it
// was, never replaces a file, and is on record so that undo can take it back.
#include <windows.h>
#include <commctrl.h>

#include "mainform/HistoryWindow.h"
#include "platform/fs/identity.h"
#include "platform/numbers.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"
#include "files_object.h"
#include "record_fixture.h"
#include "fsutil.h"
#include "testbed.h"

using namespace pl;
using plt::FilesObject;
using plt::kAllEffects;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;

namespace {

// What a file is, as a copy must leave its source: content, times and attributes.
struct FileState {
  std::string content;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  bool operator==(const FileState& o) const {
    return content == o.content && data.dwFileAttributes == o.data.dwFileAttributes &&
           CompareFileTime(&data.ftCreationTime, &o.data.ftCreationTime) == 0 &&
           CompareFileTime(&data.ftLastWriteTime, &o.data.ftLastWriteTime) == 0 &&
           data.nFileSizeLow == o.data.nFileSizeLow;
  }
};

FileState StateOf(const std::wstring& path) {
  FileState s;
  s.content = ReadFile(path);
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &s.data);
  return s;
}

// An old time, that a copy made now could not have by chance.
void MakeOld(const std::wstring& path) {
  SYSTEMTIME old{2001, 2, 0, 3, 4, 5, 6, 0};
  FILETIME time;
  SystemTimeToFileTime(&old, &time);
  HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(h, &time, nullptr, &time);
  CloseHandle(h);
}

size_t CountLines(const std::string& record, const std::string& start) {
  size_t n = 0;
  const std::string text = "\n" + record;
  for (size_t at = text.find("\n" + start); at != std::string::npos; at = text.find("\n" + start, at + 1)) ++n;
  return n;
}

}  // namespace

class CopyDropTest : public plt::StartedFormTest {
 protected:
  void SetUp() override {
    StartedFormTest::SetUp();
    target = form->DropTarget();
    ASSERT_NE(nullptr, target);
  }
  DWORD Enter(IDataObject& data, DWORD keys, DWORD allowed = kAllEffects) {
    DWORD effect = allowed;
    EXPECT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON | keys, {200, 150}, &effect));
    return effect;
  }
  DWORD Over(DWORD keys, DWORD allowed = kAllEffects) {
    DWORD effect = allowed;
    EXPECT_EQ(S_OK, target->DragOver(MK_LBUTTON | keys, {201, 151}, &effect));
    return effect;
  }
  // The button is up when a drag is let go; the keys are still held.
  DWORD DropOn(IDataObject& data, DWORD keys, DWORD allowed = kAllEffects) {
    DWORD effect = allowed;
    EXPECT_EQ(S_OK, target->Drop(&data, keys, {201, 151}, &effect));
    EXPECT_TRUE(plt::WaitForDrops());
    return effect;
  }
  std::string Record() const { return ReadFile(form->RecordPath()); }
  IDropTarget* target = nullptr;
};

// Each key state with what the source allows: the cursor while held (also once the keys
// change over the window), what the status bar says would happen, and what the drop does.
TEST_F(CopyDropTest, KeysAndAllowedEffectsChooseCopyMoveOrNothing) {
  enum Does { Copies, Moves, Nothing };
  struct Case {
    DWORD keys, allowed, cursor;
    Does does;
  };
  const Case cases[] = {
      {MK_CONTROL, kAllEffects, DROPEFFECT_COPY, Copies},
      {MK_SHIFT, kAllEffects, DROPEFFECT_MOVE, Moves},
      {0, kAllEffects, DROPEFFECT_MOVE, Moves},
      {MK_CONTROL | MK_SHIFT, kAllEffects, DROPEFFECT_NONE, Nothing},
      {MK_ALT, kAllEffects, DROPEFFECT_NONE, Nothing},
      {MK_CONTROL | MK_ALT, kAllEffects, DROPEFFECT_NONE, Nothing},
      {MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_NONE, Nothing},
      {MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_COPY, Copies},
      {MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_NONE, Nothing},
      {0, DROPEFFECT_COPY, DROPEFFECT_COPY, Copies},
      {0, DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_MOVE, Moves},
      {0, DROPEFFECT_LINK, DROPEFFECT_NONE, Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + " allowed " + std::to_string(c.allowed));
    src.Write(L"k\\a.txt", "a");
    FilesObject data({src / L"k\\a.txt"});
    const std::wstring before = Status();
    EXPECT_EQ(c.cursor, Enter(data, c.keys, c.allowed));
    const std::wstring word = c.does == Copies ? L"コピー先: " : L"移動先: ";
    EXPECT_EQ(word + (dst / L"k\\") + L" (1 件)", Status());
    EXPECT_EQ(word + (dst / L"k\\a.txt"), form->Label1.Hint());
    EXPECT_EQ(c.cursor, Over(c.keys, c.allowed));
    // The source is told the files were copied whenever it allows that, and never moved.
    const DWORD told = DropOn(data, c.keys, c.allowed);
    EXPECT_EQ(c.does != Nothing && (c.allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE, told);
    EXPECT_TRUE(ui.boxes.empty());
    switch (c.does) {
      case Copies:
        EXPECT_EQ(L"copy:1 / no copy:0", Status());
        EXPECT_EQ("a", ReadFile(src / L"k\\a.txt"));
        EXPECT_EQ("a", ReadFile(dst / L"k\\a.txt"));
        break;
      case Moves:
        EXPECT_EQ(L"move:1 / no move:0", Status());
        EXPECT_FALSE(IsFile(src / L"k\\a.txt"));
        EXPECT_EQ("a", ReadFile(dst / L"k\\a.txt"));
        break;
      case Nothing:
        EXPECT_EQ(before, Status());
        EXPECT_TRUE(IsFile(src / L"k\\a.txt"));
        EXPECT_TRUE(ListFiles(dst.Path()).empty());
        break;
    }
    plt::RemoveTree(dst / L"k");
    plt::RemoveTree(src / L"k");
  }
}

// Ctrl pressed and let go while the files are held: the status bar follows at once.
TEST_F(CopyDropTest, TheHeldTextFollowsTheKeys) {
  src.Write(L"a.txt", "a");
  FilesObject data({src / L"a.txt"});
  const std::wstring status = Status();
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), Enter(data, 0));
  EXPECT_EQ(L"移動先: " + dst.Path() + L" (1 件)", Status());
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), Over(MK_CONTROL));
  EXPECT_EQ(L"コピー先: " + dst.Path() + L" (1 件)", Status());
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), Over(MK_CONTROL | MK_SHIFT));
  EXPECT_EQ(L"移動先: " + dst.Path() + L" (1 件)", Status());
  uitext::SetJapaneseForTesting(0);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), Over(MK_CONTROL));
  uitext::SetJapaneseForTesting(-1);
  EXPECT_EQ(L"Copy to: " + dst.Path() + L" (1 item)", Status());
  EXPECT_EQ(S_OK, target->DragLeave());
  EXPECT_EQ(status, Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
}

// A copy drop of a tree and a file: each file at its relative path below the destination,
// the walk's rules as for a move, a file at the target kept and counted, and every source
// exactly as it was: content, times, attributes, the same files in the same folders.
TEST_F(CopyDropTest, CopiesKeepTheirRelativePathsAndLeaveTheSourcesWhole) {
  src.Write(L"d\\a.txt", "a");
  src.Write(L"d\\s\\b.txt", "bb");
  src.Write(L"d\\s\\.hidden-name", "dot");
  src.Write(L"d\\old.txt", "new text");
  src.Write(L"one.txt", "one");
  dst.Write(L"d\\old.txt", "kept");
  MakeOld(src / L"d\\a.txt");
  SetFileAttributesW((src / L"d\\s\\b.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  const std::vector<std::wstring> sources = ListFiles(src.Path());
  std::vector<FileState> before;
  for (const std::wstring& f : sources) before.push_back(StateOf(src / f));
  FilesObject data({src / L"d", src / L"one.txt"});
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), Enter(data, MK_CONTROL));
  DropOn(data, MK_CONTROL);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"copy:3 / no copy:1", Status());
  EXPECT_EQ(L"copy:3 / no copy:1", form->Label1.Hint().substr(0, 18));
  EXPECT_EQ(sources, ListFiles(src.Path()));
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(ToUtf8(sources[i]));
    EXPECT_TRUE(before[i] == StateOf(src / sources[i]));
  }
  EXPECT_EQ((std::vector<std::wstring>{L"d\\a.txt", L"d\\old.txt", L"d\\s\\b.txt", L"one.txt"}),
            ListFiles(dst.Path()));
  EXPECT_EQ("kept", ReadFile(dst / L"d\\old.txt"));
  EXPECT_EQ("bb", ReadFile(dst / L"d\\s\\b.txt"));
  // The copies keep the content, last write and marks, and are never left hidden.
  const FileState a = StateOf(dst / L"d\\a.txt");
  EXPECT_EQ("a", a.content);
  EXPECT_EQ(0, CompareFileTime(&before[0].data.ftLastWriteTime, &a.data.ftLastWriteTime));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
            GetFileAttributesW((dst / L"d\\s\\b.txt").c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(dst.Path(), LastTargetDir);  // the folder of the last item, as for a move
  // Nothing of ours is left under another name beside the copies.
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((dst / L"d\\*").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, find);
  do EXPECT_EQ(nullptr, wcsstr(found.cFileName, L"pathleap-partial")) << ToUtf8(found.cFileName);
  while (FindNextFileW(find, &found));
  FindClose(find);
  // On record: a copy drop, each copy with its identity at the target, the skip and the dot
  // name as for a move.
  const std::string record = Record();
  const size_t drop = record.find("drop\t");
  ASSERT_NE(std::string::npos, drop);
  const std::string header = record.substr(drop, record.find("\r\n", drop) - drop);
  EXPECT_EQ("\tcopy", header.substr(header.size() - 5));
  EXPECT_EQ(3u, CountLines(record, "copied\t"));
  EXPECT_EQ(0u, CountLines(record, "moved\t"));
  EXPECT_EQ(1u, CountLines(record, "exists\t" + ToUtf8(src / L"d\\old.txt")));
  EXPECT_EQ(1u, CountLines(record, "left\t" + ToUtf8(src / L"d\\s\\.hidden-name") + "\tdot"));
  FileIdentity copy;
  ASSERT_TRUE(GetFileIdentity(dst / L"one.txt", copy));
  EXPECT_EQ(1u, CountLines(record, "copied\t" + ToUtf8(src / L"one.txt") + "\t" +
                                       ToUtf8(dst / L"one.txt") + "\t3\t" +
                                       std::to_string(copy.stamp.written) + "\t"));
  EXPECT_NE(std::string::npos, record.find("\t" + std::to_string(copy.id.low) + "\t"));
}

// A copy drop of a folder onto itself or into itself goes nowhere, as a move's does.
TEST_F(CopyDropTest, TheDestinationItselfIsNotCopiedIntoItself) {
  dst.Write(L"in\\x.txt", "x");
  FilesObject data({dst / L"in"});
  Enter(data, MK_CONTROL);
  DropOn(data, MK_CONTROL);
  EXPECT_EQ(L"copy:0 / no copy:1", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"in\\x.txt"}), ListFiles(dst.Path()));
}

namespace {

// The Recycle Bin as the shell keeps its contract: the file leaves its name for a folder of
// the bin's own, on volumes that have one; each call recorded.
class RecordingRecycleBin : public shell::RecycleBin {
 public:
  explicit RecordingRecycleBin(std::wstring folder) : folder_(std::move(folder)) {}
  bool Has(const std::wstring& path) override {
    asked.push_back(path);
    return hasBin;
  }
  DWORD Recycle(const std::wstring& path) override {
    recycled.push_back(path);
    const std::wstring to = folder_ + std::to_wstring(recycled.size()) + L"-" +
                            path.substr(path.find_last_of(L'\\') + 1);
    return MoveFileExW(path.c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED) ? 0 : GetLastError();
  }
  bool hasBin = true;
  std::vector<std::wstring> asked, recycled;

 private:
  std::wstring folder_;
};

}  // namespace

class CopyUndoTest : public CopyDropTest {
 protected:
  void SetUp() override {
    CopyDropTest::SetUp();
    shell::SetRecycler(&bin);
  }
  void TearDown() override {
    CopyDropTest::TearDown();
    shell::SetRecycler(nullptr);
  }
  void CopyDrop(const std::vector<std::wstring>& paths) {
    FilesObject data(paths);
    Enter(data, MK_CONTROL);
    DropOn(data, MK_CONTROL);
  }
  void Undo() {
    plt::PressKey(form->Handle(), 'Z');
    ASSERT_TRUE(plt::WaitForDrops());
  }
  plt::TempDir binDir{L"bin"};
  RecordingRecycleBin bin{binDir.Path()};
};

// Undo takes back each copy that is still the very file copied while its source is there,
// into the Recycle Bin; a copy changed since, or whose source is gone, stays. No source is
// touched, and the folders the copy made go once empty.
TEST_F(CopyUndoTest, CopiesGoToTheRecycleBinOnlyWhileTheyAreTheFilesCopied) {
  src.Write(L"d\\a.txt", "a");
  src.Write(L"d\\s\\b.txt", "b");
  src.Write(L"e\\c.txt", "c");
  src.Write(L"gone.txt", "g");
  CopyDrop({src / L"d", src / L"e", src / L"gone.txt"});
  ASSERT_EQ(L"copy:4 / no copy:0", Status());
  const FileState a = StateOf(src / L"d\\a.txt");
  plt::WriteFileData(dst / L"d\\s\\b.txt", "changed since");
  ASSERT_TRUE(DeleteFileW((src / L"gone.txt").c_str()));
  Undo();
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:2"), Status());
  EXPECT_EQ((std::vector<std::wstring>{dst / L"e\\c.txt", dst / L"d\\a.txt"}), bin.recycled);
  EXPECT_EQ((std::vector<std::wstring>{L"1-c.txt", L"2-a.txt"}), ListFiles(binDir.Path()));
  EXPECT_EQ((std::vector<std::wstring>{L"d\\s\\b.txt", L"gone.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ("changed since", ReadFile(dst / L"d\\s\\b.txt"));
  EXPECT_FALSE(plt::IsDir(dst / L"e"));  // made by the copy, and empty again
  EXPECT_EQ((std::vector<std::wstring>{L"d\\a.txt", L"d\\s\\b.txt", L"e\\c.txt"}), ListFiles(src.Path()));
  EXPECT_TRUE(a == StateOf(src / L"d\\a.txt"));
  const std::string record = Record();
  EXPECT_EQ(2u, CountLines(record, "undone\t"));
  EXPECT_EQ(1u, CountLines(record, "notundone\t" + ToUtf8(dst / L"d\\s\\b.txt") + "\t" +
                                       ToUtf8(src / L"d\\s\\b.txt") + "\tchanged\t"));
  EXPECT_EQ(1u, CountLines(record, "notundone\t" + ToUtf8(dst / L"gone.txt") + "\t" +
                                       ToUtf8(src / L"gone.txt") + "\tnosource\t"));
  // Taken back once: nothing is left to undo of it, and a second Ctrl+Z recycles nothing.
  Undo();
  EXPECT_EQ(2u, bin.recycled.size());
}

// Where the copy's volume keeps no Recycle Bin the copy stays, counted and said so: it is
// never deleted for good.
TEST_F(CopyUndoTest, WithoutARecycleBinTheCopiesStay) {
  bin.hasBin = false;
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  CopyDrop({src / L"a.txt", src / L"b.txt"});
  uitext::SetJapaneseForTesting(0);
  Undo();
  uitext::SetJapaneseForTesting(-1);
  // The drop named in English, as the undo ran: the item was named before, in Japanese.
  EXPECT_EQ(0u, Status().rfind(L"undo:0 / no undo:2  ", 0)) << Status();
  EXPECT_NE(std::wstring::npos, Status().find(L"  2 files to ")) << Status();
  EXPECT_TRUE(bin.recycled.empty());
  EXPECT_EQ(2u, bin.asked.size());
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt"}), ListFiles(src.Path()));
  EXPECT_NE(std::wstring::npos,
            form->Label1.Hint().find(L"\nCopies left where their volume has no Recycle Bin: 2"));
  EXPECT_EQ(2u, CountLines(Record(), "notundone\t"));
  EXPECT_EQ(2u, CountLines(Record(), "notundone\t" + ToUtf8(dst.Path())));
  EXPECT_NE(std::string::npos, Record().find("\tnorecycle\t0\t"));
}

// A record edited so that a copy's target is its own source, or names a file that is not
// the copy: undo takes nothing of it.
TEST_F(CopyUndoTest, AnEditedRecordNeverSendsASourceOrAnotherFileAway) {
  src.Write(L"a.txt", "a");
  CopyDrop({src / L"a.txt"});
  // Another file now stands where the copy was, with the same size and time.
  FileStamp copied{};
  ASSERT_TRUE(GetFileStamp(dst / L"a.txt", copied));
  // The copy is kept aside, so that the new file cannot take its number.
  plt::TempDir aside(L"aside");
  ASSERT_TRUE(MoveFileExW((dst / L"a.txt").c_str(), (aside / L"a.txt").c_str(), MOVEFILE_COPY_ALLOWED));
  plt::WriteFileData(dst / L"a.txt", "x");
  {
    HANDLE h = CreateFileW((dst / L"a.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME t{static_cast<DWORD>(copied.written), static_cast<DWORD>(copied.written >> 32)};
    SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
  }
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:0 / no undo:1"), Status());
  EXPECT_TRUE(bin.recycled.empty());
  EXPECT_EQ("x", ReadFile(dst / L"a.txt"));
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_NE(std::string::npos, Record().find("\tchanged\t0\t0\r\n"));
}

class CopyRecordTest : public plt::records::RecordTest {
 protected:
  void SetUp() override {
    RecordTest::SetUp();
    shell::SetRecycler(&bin);
  }
  void TearDown() override {
    RecordTest::TearDown();
    shell::SetRecycler(nullptr);
  }
  plt::TempDir binDir{L"bin"};
  RecordingRecycleBin bin{binDir.Path()};
};

// A copy drop killed midway: when its journal is closed, each file of its last group
// written ahead that has no line is on record as copied only where the file at its target
// is one made since the group was written, with the size and time planned, and its source
// still there. A file at the target with another time, or whose source is gone, is not;
// nor is a source itself. One Ctrl+Z then takes back exactly the copies.
TEST_F(CopyRecordTest, ACopyDropKilledMidwayPutsItsCopiesOnRecord) {
  using namespace plt::records;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const ULONGLONG groupTime = FileTimeValue(now);
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"}) src.Write(name, "same");
  for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) {
    ASSERT_TRUE(CopyFileW((src / name).c_str(), (dst / name).c_str(), TRUE));  // keeps the last write
  }
  FileIdentity s[4];
  const wchar_t* names[] = {L"a.txt", L"b.txt", L"c.txt", L"d.txt"};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(GetFileIdentity(src / names[i], s[i]));
  plt::WriteFileData(dst / L"b.txt", "another");  // not the copy: its size and time differ
  ASSERT_TRUE(DeleteFileW((src / L"c.txt").c_str()));  // its source is gone
  DWORD volume = 0;
  ASSERT_TRUE(GetVolumeSerial(dst.Path(), volume));
  auto planned = [&](int i, const std::wstring& target) {
    return "planned\t" + Tab({src / names[i], target, Num(s[i].stamp.size), Num(s[i].stamp.written),
                              Num(volume), Num(s[i].id.low), Num(volume), src.Path()}) + "\r\n";
  };
  form.reset();
  const std::wstring id = L"20260101-000000000-99991-7";
  const ProcessIdentity& me = ProcessIdentity::Current();
  WriteJournal(id, Tab({L"drop", L"2026-01-01 00:00:00", src.Path(), dst.Path(), id, me.machine,
                        me.user, kGonePid, L"1", L"copy"}) + "\r\n");
  const std::wstring ahead = ExcludeTrailingDelim(Journals()) + L".ahead\\";
  // d's target is its own source: never a copy of it.
  ASSERT_TRUE(plt::WriteFileData(ahead + id + L".ahead",
                                 "ahead\t0\t4\t" + ToUtf8(Num(groupTime)) + "\t1\r\n" + planned(0, dst / L"a.txt") +
                                     planned(1, dst / L"b.txt") + planned(2, dst / L"c.txt") +
                                     planned(3, src / L"d.txt")));
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  const std::vector<std::string> lines = JournalLines(id + L".log");
  EXPECT_EQ(1u, Count(lines, "copied\t"));
  EXPECT_EQ(1u, Count(lines, "copied\t" + Tab({src / L"a.txt", dst / L"a.txt"}) + "\t"));
  EXPECT_EQ(0u, Count(lines, "moved\t"));
  EXPECT_EQ(1u, Count(lines, Tab({L"end", id, L"1", L"0", L"0"})));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_EQ(std::vector<std::wstring>{dst / L"a.txt"}, bin.recycled);
  EXPECT_EQ((std::vector<std::wstring>{L"b.txt", L"c.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt", L"d.txt"}), ListFiles(src.Path()));
}

// A copy drop killed midway, in a process of its own held after some files and ended by
// the test: once a start has closed its journal, every copy it had made is on record, its
// last group's included, and one Ctrl+Z takes exactly those back; every source stays.
TEST_F(CopyRecordTest, CopyDropKilledMidwayIsTakenBackWhole) {
  using namespace plt::records;
  constexpr int kFiles = 1300, kHeldAfter = 700;
  for (int i = 0; i < kFiles; ++i) src.Write(L"k\\d" + Num(i / 10) + L"\\f" + Num(i) + L".txt", "k");
  ASSERT_TRUE(plt::DropHeldAndKilled(dir / L"PathLeap.exe", src.Path(), dst.Path(), src / L"k",
                                     kHeldAfter, true));
  EXPECT_EQ(size_t{kHeldAfter}, ListFiles(dst.Path()).size());
  ReadAgain();
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(1u, names.size());
  EXPECT_EQ(size_t{kHeldAfter}, Count(JournalLines(names[0]), "copied\t"));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:" + Num(kHeldAfter) + L" / no undo:0"), Status());
  EXPECT_EQ(size_t{kHeldAfter}, bin.recycled.size());
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ(size_t{kFiles}, ListFiles(src.Path()).size());
}

// The history of copy drops, driven by its keys: a copy is shown as one, its undo from the
// history takes back the copies as Ctrl+Z does, and the rest of a stopped copy is copied.
class CopyHistoryTest : public CopyUndoTest {
 protected:
  void OpenHistory() {
    plt::PressKey(form->Handle(), 'Y');
    ASSERT_TRUE(form->History() && form->History()->IsOpen());
    WaitRead();
  }
  void WaitRead() {
    EXPECT_TRUE(plt::PumpUntil([&] { return !form->History()->Reading(); }));
  }
  HWND List() const { return form->History()->Item(HistoryWindow::kList); }
  std::wstring At(int row, int column) const {
    wchar_t text[1024] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(List(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  int Rows() const { return static_cast<int>(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0)); }
  // The first row chosen, and a button's letter typed with Alt.
  void Press(wchar_t letter) {
    SetFocus(List());
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    plt::Pump();
    PostMessageW(GetFocus(), WM_SYSCHAR, letter, 1 << 29);
    plt::Pump();
    ASSERT_TRUE(plt::WaitForDrops());
    WaitRead();
  }
};

TEST_F(CopyHistoryTest, ACopyIsShownAndTakenBackFromTheHistoryAsCtrlZDoes) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  CopyDrop({src / L"a.txt", src / L"b.txt"});
  ASSERT_EQ(L"copy:2 / no copy:0", Status());
  const FileState a = StateOf(src / L"a.txt");
  OpenHistory();
  ASSERT_EQ(1, Rows());
  EXPECT_EQ(L"コピー 2 件 / コピーせず 0 件 / 残し 0 件 (全 2 件)", At(0, 1));
  EXPECT_EQ(L"移動済み", At(0, 4));
  Press(L'u');
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ((std::vector<std::wstring>{dst / L"b.txt", dst / L"a.txt"}), bin.recycled);
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.txt"}), ListFiles(src.Path()));
  EXPECT_TRUE(a == StateOf(src / L"a.txt"));
  EXPECT_EQ(0u, Status().rfind(L"undo:2 / no undo:0", 0)) << ToUtf8(Status());
  EXPECT_EQ(L"元に戻した", At(0, 4));
}

TEST_F(CopyHistoryTest, TheRestOfAStoppedCopyIsCopied) {
  constexpr int kFiles = 30;
  for (int i = 0; i < kFiles; ++i) src.Write(L"t\\f" + std::to_wstring(i) + L".txt", "t");
  {
    plt::WorkerHold hold([&](const std::wstring& source) {
      return source.find(L"\\f12.txt") != std::wstring::npos;
    });
    FilesObject data({src / L"t"});
    Enter(data, MK_CONTROL);
    DWORD effect = kAllEffects;
    EXPECT_EQ(S_OK, target->Drop(&data, MK_CONTROL, {201, 151}, &effect));
    ASSERT_TRUE(hold.WaitReached());
    plt::PressKey(form->Handle(), VK_ESCAPE, false);
    ASSERT_TRUE(plt::WaitForDrops());
  }
  const size_t copied = ListFiles(dst.Path()).size();
  ASSERT_LT(copied, size_t{kFiles});
  OpenHistory();
  ASSERT_EQ(1, Rows());
  EXPECT_EQ(L"中止", At(0, 4));
  Press(L'r');
  EXPECT_EQ(size_t{kFiles}, ListFiles(dst.Path()).size());
  EXPECT_EQ(size_t{kFiles}, ListFiles(src.Path()).size());  // every source kept
  // The copies made before Esc are in the way of the second copy, never replaced.
  EXPECT_EQ(L"copy:" + std::to_wstring(kFiles - copied) + L" / no copy:" + std::to_wstring(copied),
            Status());
  ASSERT_EQ(1, Rows());
  EXPECT_EQ(L"移動済み (残りを移動)", At(0, 4));
  // The row goes back as one: every copy, and no source.
  Press(L'u');
  EXPECT_TRUE(ListFiles(dst.Path()).empty());
  EXPECT_EQ(size_t{kFiles}, bin.recycled.size());
  EXPECT_EQ(size_t{kFiles}, ListFiles(src.Path()).size());
}
