// Where the journals are kept and which of them are read, counted and kept: real files in
// the user's profile, a real window.
#include <windows.h>
#include <sddl.h>

#include <thread>

#include "mainform/JournalFolder.h"
#include "mainform/JournalFormat.h"
#include "platform/owner.h"
#include "pinger.h"
#include "platform/uitext.h"
#include "record_fixture.h"

using namespace pl;
using namespace plt::records;
using plt::IsFile;
using plt::JournalsOf;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

namespace {

// Owners as the system gives them, except for the files named: those are another user's,
// as a journal put there by someone else would be.
class OtherOwners {
 public:
  OtherOwners() {
    PSID sid = nullptr;
    if (ConvertStringSidToSidW(L"S-1-5-21-1111-2222-3333-1999", &sid)) {
      const BYTE* p = static_cast<const BYTE*>(sid);
      other_.assign(p, p + GetLengthSid(sid));
      LocalFree(sid);
    }
    active_ = this;
    QueryFileOwner = &Query;
  }
  ~OtherOwners() {
    QueryFileOwner = &SystemFileOwner;
    active_ = nullptr;
  }
  void Add(const std::wstring& path) {
    FileIdentity identity;
    ASSERT_TRUE(GetFileIdentity(path, identity));
    files_.push_back(identity.id);
  }

 private:
  static bool Query(HANDLE file, std::vector<BYTE>& owner) {
    FileNumber id;
    if (active_ && FileIndexOf(file, id) &&
        std::find(active_->files_.begin(), active_->files_.end(), id) != active_->files_.end()) {
      owner = active_->other_;
      return !owner.empty();
    }
    return SystemFileOwner(file, owner);
  }
  static inline OtherOwners* active_ = nullptr;
  std::vector<BYTE> other_;
  std::vector<FileNumber> files_;
};

// A file of that size whose bytes take no room: its end set, nothing written.
bool MakeSparse(const std::wstring& path, ULONGLONG size, const std::string& head = "",
                const std::string& tail = "") {
  FileHandle h(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  DWORD n = 0;
  if (!head.empty() && !WriteFile(h.get(), head.data(), static_cast<DWORD>(head.size()), &n, nullptr))
    return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size - tail.size());
  if (!SetFilePointerEx(h.get(), at, nullptr, FILE_BEGIN)) return false;
  if (!tail.empty()) return WriteFile(h.get(), tail.data(), static_cast<DWORD>(tail.size()), &n, nullptr);
  return SetEndOfFile(h.get()) != FALSE;
}

ULONGLONG SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

class JournalsTest : public RecordTest {
 protected:
  // A drop of another process of this user, ended, that moved one file now at dst.
  std::string MovedOne(const std::wstring& id, const std::wstring& name) {
    dst.Write(name, "moved " + ToUtf8(name));
    return Header(id, src.Path(), dst.Path()) + Moved(src / name, dst / name) +
           Tab({L"end", id, L"1", L"0", L"0", L"0.001"}) + "\r\n";
  }
};

// The journals are kept in the user's own profile, not beside the program, and every
// spelling of the program folder leads to the same folder of them.
TEST_F(JournalsTest, JournalsAreKeptInTheProfileOnePerProgramFolder) {
  wchar_t local[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  const std::wstring profile = AddTrailingDelim(std::wstring(local, n)) + L"PathLeap\\";
  const std::wstring folder = Journals();
  ASSERT_EQ(CSTR_EQUAL, CompareStringOrdinal(profile.c_str(), static_cast<int>(profile.size()), folder.c_str(),
                                    static_cast<int>(profile.size()), TRUE));
  EXPECT_EQ(form->JournalFolder(), folder);
  // Its readable part is the program folder's name, upper-cased as every spelling is.
  std::wstring upper = dir.Path();
  CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
  EXPECT_EQ(0u, folder.find(profile + LastName(upper).substr(0, 8))) << ToUtf8(folder);
  EXPECT_EQ(folder, JournalsOf(upper));
  EXPECT_EQ(folder, JournalsOf(dir / L"."));
  EXPECT_EQ(folder, JournalsOf(ExcludeTrailingDelim(dir.Path())));
  wchar_t shortName[MAX_PATH];
  if (GetShortPathNameW(dir.Path().c_str(), shortName, MAX_PATH)) {
    EXPECT_EQ(folder, JournalsOf(shortName));
  }
  TempDir other(L"other");
  EXPECT_NE(folder, JournalsOf(other.Path()));
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  ASSERT_EQ(1u, JournalNames().size());
  EXPECT_FALSE(plt::IsDir(dir / L"PathLeap.drops"));
  EXPECT_EQ(1u, Count(LogLines(), "moved\t"));  // the readable record stays beside the settings
  ReadAgain();
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
}

// Journals beside the program from before are taken over once when they are this user's;
// another user's stay there unread, as does one in the profile that is not this user's or
// names another machine.
TEST_F(JournalsTest, EarlierJournalsAreTakenOverAndOthersAreNotRead) {
  form.reset();
  OtherOwners owners;
  const std::wstring earlier = dir / L"PathLeap.drops\\";
  const std::wstring mine = L"20260101-000000000-99991-1", theirs = L"20260102-000000000-99991-1",
                     planted = L"20260103-000000000-99991-1", elsewhere = L"20260104-000000000-99991-1";
  ASSERT_TRUE(plt::WriteFileData(earlier + mine + L".log", MovedOne(mine, L"mine.txt")));
  ASSERT_TRUE(plt::WriteFileData(earlier + theirs + L".log", MovedOne(theirs, L"theirs.txt")));
  owners.Add(earlier + theirs + L".log");
  WriteJournal(planted, MovedOne(planted, L"planted.txt"));
  owners.Add(Journals() + planted + L".log");
  {
    std::string text = MovedOne(elsewhere, L"elsewhere.txt");
    const std::wstring machine = ProcessIdentity::Current().machine;
    text.replace(text.find(ToUtf8(machine)), machine.size(), "ELSEWHERE");
    WriteJournal(elsewhere, text);
  }
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(std::vector<std::wstring>{theirs + L".log"}, ListFiles(earlier));
  EXPECT_TRUE(IsFile(Journals() + mine + L".log"));
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_EQ("moved mine.txt", ReadFile(src / L"mine.txt"));
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
  for (const wchar_t* name : {L"theirs.txt", L"planted.txt", L"elsewhere.txt"}) {
    EXPECT_TRUE(IsFile(dst / name)) << ToUtf8(name);
    EXPECT_FALSE(IsFile(src / name)) << ToUtf8(name);
  }
  // Read again at a later start: still left alone.
  ReadAgain();
  EXPECT_EQ(std::vector<std::wstring>{theirs + L".log"}, ListFiles(earlier));
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
}

// A line of 2 MiB is read alike both ways, as its kind alone; Ctrl+Z counts it as not taken
// back for its record and reaches the drop before.
TEST_F(JournalsTest, LineOfTwoMegabytesIsPassedAndTheDropBeforeIsReached) {
  form.reset();
  const std::wstring before = L"20260101-000000000-99991-1", big = L"20260102-000000000-99991-1";
  WriteJournal(before, MovedOne(before, L"a.txt"));
  const std::string huge = Tab({L"moved", src / std::wstring(2 * 1024 * 1024, L'x'), dst / L"x.txt",
                                L"1", L"1", L"1", L"1", L"1"}) + "\r\n";
  WriteJournal(big, Header(big, src.Path(), dst.Path()) + huge + Tab({L"end", big, L"1", L"0", L"0", L"0.001"}) + "\r\n");
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:0 / no undo:1"), Status());
  const std::vector<std::string> lines = JournalLines(big + L".log");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(1u, Count(lines, "notundone\t"));
  for (const std::string& l : lines)
    if (l.rfind("notundone\t", 0) == 0) {
      EXPECT_NE(std::string::npos, l.find("\trecord\t")) << l;
    }
  Undo();
  EXPECT_EQ(plt::Undone(L"undo:1 / no undo:0"), Status());
  EXPECT_EQ("moved a.txt", ReadFile(src / L"a.txt"));
  Undo();
  EXPECT_EQ(uitext::kNothingToUndo.ja, Status());
}

// Only journals weigh against the bound: a 300 MB file that is not one stays and pushes no
// drop out, a journal larger than the whole bound pushes out no other (the drops of this
// week past the latest twenty stay), and the latest twenty drops stay.
TEST_F(JournalsTest, OnlyJournalsCountAndTheLatestTwentyStay) {
  form.reset();
  constexpr ULONGLONG kMB = 1000 * 1000;
  plt::MakeDirs(Journals());
  const std::wstring notes = Journals() + L"notes.log", named = Journals() + L"20270101-000000000-1-1.log";
  ASSERT_TRUE(MakeSparse(notes, 300 * kMB));
  ASSERT_TRUE(MakeSparse(named, 300 * kMB));  // a journal's name, but no header
  const std::wstring huge = journal::NewJobId(), today = huge.substr(0, 8);
  // Five drops long ago, then twenty of today (before the large one).
  for (int i = 0; i < 25; ++i) {
    const std::wstring id = i < 5 ? L"2026010" + Num(1 + i) + L"-000000000-99991-1"
                                  : today + L"-0000000" + Num(10 + i) + L"-99991-1";
    WriteJournal(id, MovedOne(id, L"old" + Num(i) + L".txt"));
  }
  ASSERT_TRUE(MakeSparse(Journals() + huge + L".log", 284 * kMB, Header(huge, src.Path(), dst.Path()),
                         "\r\n" + Tab({L"end", huge, L"0", L"0", L"0", L"0.001"}) + "\r\n"));
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ(300 * kMB, SizeOf(notes));
  EXPECT_EQ(300 * kMB, SizeOf(named));
  EXPECT_EQ(284 * kMB, SizeOf(Journals() + huge + L".log"));
  std::vector<std::wstring> names = JournalNames();
  names.erase(std::remove_if(names.begin(), names.end(), [&](const std::wstring& n) {
                return !IsJournalName(n) || n == L"20270101-000000000-1-1.log";
              }), names.end());
  ASSERT_EQ(27u, names.size());
  // Oldest first: the 25 planted, then the large one and this drop. The five of long ago
  // are past the latest twenty and leave; all of this week stay.
  for (size_t i = 0; i < 25; ++i) {
    const std::vector<std::string> lines = JournalLines(names[i]);
    const bool gone = lines.size() == 2 && lines[1].rfind("forgotten\t", 0) == 0;
    EXPECT_EQ(i < 5, gone) << ToUtf8(names[i]);
  }
  const std::vector<std::string> last = JournalLines(names[26]);
  EXPECT_EQ(1u, Count(last, "moved\t"));
  Undo();
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
}

// The latest twenty drops stay however large they are: a journal larger than the bound
// among them, and twenty-five drops of long ago.
TEST_F(JournalsTest, LatestTwentyStayBesideAJournalLargerThanTheBound) {
  form.reset();
  constexpr ULONGLONG kMB = 1000 * 1000;
  for (int i = 0; i < 25; ++i) {
    const std::wstring id = L"2026010" + Num(1 + i / 10) + L"-00000" + Num(i % 10) + L"000-99991-1";
    WriteJournal(id, MovedOne(id, L"old" + Num(i) + L".txt"));
  }
  const std::wstring huge = journal::NewJobId();
  ASSERT_TRUE(MakeSparse(Journals() + huge + L".log", 284 * kMB, Header(huge, src.Path(), dst.Path()),
                         "\r\n" + Tab({L"end", huge, L"0", L"0", L"0", L"0.001"}) + "\r\n"));
  Start(Args());
  ASSERT_TRUE(plt::WaitForDrops());
  src.Write(L"a.txt", "a");
  Drop({src / L"a.txt"});
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(27u, names.size());
  // This drop, the large one and the newest eighteen of long ago stay.
  for (size_t i = 0; i < 25; ++i) {
    const std::vector<std::string> lines = JournalLines(names[i]);
    const bool gone = lines.size() == 2 && lines[1].rfind("forgotten\t", 0) == 0;
    EXPECT_EQ(i < 7, gone) << ToUtf8(names[i]);
  }
  EXPECT_EQ(284 * kMB, SizeOf(Journals() + huge + L".log"));
}

// Reading a journal forwards and backwards gives the same lines at the same offsets, a line
// of 2 MiB included, as its kind alone.
TEST(LineReaderTest, LongLineIsReadAsItsKindBothWays) {
  TempDir dir(L"lines");
  std::string text = "drop\tfirst\r\n";
  const std::string longLine = "moved\t" + std::string(2 * 1024 * 1024, 'y') + "\tz";
  text += longLine + "\r\n";
  for (int i = 0; i < 1000; ++i) text += "moved\t" + std::to_string(i) + "\r\n";
  text += std::string(LineReader::kLineMost + 1, 'w') + "\n";   // just too long: no kind
  text += std::string(LineReader::kLineMost - 1, 'v') + "\r\n";  // just short enough
  text += "end\tlast";
  const std::wstring path = dir / L"j.log";
  ASSERT_TRUE(plt::WriteFileData(path, text));
  LineReader forward(path);
  std::vector<std::pair<std::string, ULONGLONG>> ahead, back;
  std::vector<bool> cutAhead, cutBack;
  std::string line;
  ULONGLONG at = 0;
  while (forward.Next(line, at)) {
    ahead.emplace_back(line, at);
    cutAhead.push_back(forward.Cut());
  }
  LineReader backward(path);
  backward.SeekBack(backward.Size());
  while (backward.Previous(line, at)) {
    back.emplace_back(line, at);
    cutBack.push_back(backward.Cut());
  }
  std::reverse(back.begin(), back.end());
  std::reverse(cutBack.begin(), cutBack.end());
  ASSERT_EQ(1005u, ahead.size());
  EXPECT_EQ(ahead, back);
  EXPECT_EQ(cutAhead, cutBack);
  EXPECT_EQ("moved\t", ahead[1].first);
  EXPECT_TRUE(cutAhead[1]);
  EXPECT_EQ(text.find(longLine), ahead[1].second);
  EXPECT_EQ("moved\t0", ahead[2].first);
  EXPECT_EQ("", ahead[1002].first);
  EXPECT_TRUE(cutAhead[1002]);
  EXPECT_EQ(std::string(LineReader::kLineMost - 1, 'v'), ahead[1003].first);
  EXPECT_FALSE(cutAhead[1003]);
  EXPECT_EQ("end\tlast", ahead[1004].first);
  std::string lastLine;
  EXPECT_TRUE(LineReader(path).LastLine(lastLine));
  EXPECT_EQ("end\tlast", lastLine);
}

// One lock for every writer of a record, however its path is spelled: a writer that cannot
// have it keeps its lines and writes them once it can, in order, also after it is closed.
TEST(RecordLockTest, WritersWaitForTheLockAndKeepTheirLinesUntilTheyHaveIt) {
  TempDir dir(L"lock");
  const std::wstring log = dir / L"PathLeap.log", journal = dir / L"j.log";
  std::wstring other = log;
  CharUpperBuffW(&other[0], static_cast<DWORD>(other.size()));
  ASSERT_TRUE(plt::WriteFileData(log, ""));  // a record, as after its first drop
  auto holder = std::make_unique<RecordLock>(other, std::wstring(), 0);
  ASSERT_TRUE(holder->Held());
  EXPECT_FALSE(RecordLock(log, std::wstring(), 0).Held());
  auto writer = std::make_unique<RecordWriter>(log, journal);
  writer->AddLine("moved\tone\r\n");
  writer->Flush(0);
  EXPECT_EQ("", ReadFile(log));
  // A second writer waits for the first to let go.
  std::thread waiting([&] { writer->Flush(5000); });
  holder.reset();
  waiting.join();
  EXPECT_EQ("moved\tone\r\n", ReadFile(log));
  EXPECT_EQ("moved\tone\r\n", ReadFile(journal));
  // Held past the wait: the closed writer's lines wait on, and a later writer's come after.
  holder = std::make_unique<RecordLock>(log, std::wstring(), 0);
  ASSERT_TRUE(holder->Held());
  writer->AddLine("moved\ttwo\r\n");
  writer->Close(0);
  EXPECT_TRUE(writer->Late());
  writer.reset();
  RecordWriter later(log, L"");
  later.AddLine("end\tthree\r\n");
  later.Flush(0);
  EXPECT_EQ("moved\tone\r\n", ReadFile(log));
  holder.reset();
  later.Flush(5000);
  EXPECT_EQ("moved\tone\r\nmoved\ttwo\r\nend\tthree\r\n", ReadFile(log));
  EXPECT_EQ("moved\tone\r\nmoved\ttwo\r\n", ReadFile(journal));
  EXPECT_FALSE(later.Late());
}

// As the program ends, lines a closed writer left waiting get a last wait for the lock: not
// written while it is held elsewhere and the wait is none, written once it is let go.
TEST(RecordLockTest, LinesLeftWaitingGetALastChanceAtTheEnd) {
  TempDir dir(L"lastlock");
  const std::wstring log = dir / L"PathLeap.log";
  ASSERT_TRUE(plt::WriteFileData(log, ""));
  auto holder = std::make_unique<RecordLock>(log, std::wstring(), 0);
  ASSERT_TRUE(holder->Held());
  {
    RecordWriter writer(log, L"");
    writer.AddLine("moved\tlast\r\n");
    writer.Close(0);
    ASSERT_TRUE(writer.Late());
  }
  EXPECT_FALSE(WriteLateLines(0));
  EXPECT_EQ("", ReadFile(log));
  bool written = false;
  std::thread last([&] { written = WriteLateLines(5000); });
  holder.reset();
  last.join();
  EXPECT_TRUE(written);
  EXPECT_EQ("moved\tlast\r\n", ReadFile(log));
}

// A drop while another program holds the record's lock past every wait: the drop is done
// and the window answers, the tooltip says the record is late, and its lines go out once
// the lock is free; then Ctrl+Z takes the drop back.
TEST_F(RecordTest, RecordLockHeldElsewhereMakesTheRecordLateNotLost) {
  src.Write(L"a.txt", "a");
  ASSERT_TRUE(plt::WriteFileData(Log(), ""));  // a record, as after its first drop
  auto holder = std::make_unique<RecordLock>(Log(), std::wstring(), 0);
  ASSERT_TRUE(holder->Held());
  {
    plt::Pinger pinger(form->Handle(), 0, 1000);
    plt::SendDrop(form->Handle(), {src / L"a.txt"});
    ASSERT_TRUE(plt::WaitForDrops());
    pinger.Stop();
    EXPECT_GT(pinger.answered(), 3);
    EXPECT_EQ(0, pinger.unanswered()) << "slowest answer " << pinger.slowestMs() << " ms";
  }
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_TRUE(IsFile(dst / L"a.txt"));
  EXPECT_EQ(Status() + L"\n" + uitext::T(uitext::kRecordLate) + Log(), form->Label1.Hint());
  EXPECT_EQ(0u, Count(LogLines(), "moved\t"));
  holder.reset();
  ASSERT_TRUE(plt::PumpUntil([&] { return Count(LogLines(), "end\t") == 1; }, 5000));
  const std::vector<std::wstring> names = JournalNames();
  ASSERT_EQ(1u, names.size());
  EXPECT_EQ(LogLines(), JournalLines(names[0]));
  Undo();
  // The item had nothing to name while the journal waited for the lock; the key still
  // asked, and the status names the drop that came back.
  EXPECT_EQ(L"undo:1 / no undo:0  " + NamedDrop(names[0], 1), Status());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
}
