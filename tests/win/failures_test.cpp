// Failures that say what failed, where and why, and the places a drop must not touch: files
// in the destination, file links, names ending in a dot or a space, folders that cannot be
// listed, a read-only destination, a folder in the way, and volumes without serial numbers.
#include "platform/errors.h"
#include "platform/fs/folders.h"
#include "platform/fs/listing.h"
#include "platform/record.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "testbed.h"

using namespace pl;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

namespace {

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find(L'\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::wstring::npos) return lines;
    start = end + 1;
  }
}

// The error box's first line for a code, as the box shows it.
std::wstring FirstLine(int code) {
  std::wstring m = InOutErrorMessage(code);
  return m.back() == L')' ? m : m + L".";
}

bool Mount(const std::string& command, const std::function<bool()>& done) {
  plt::RunUnix(command);
  return done();
}

}  // namespace

class FailureTest : public plt::FolderFormTest {
 protected:
  void TearDown() override {
    FolderFormTest::TearDown();
    // Detached at once, even while Wine still holds a file of it open.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) plt::RunUnix("/bin/umount -l " + *it);
  }
  // A file system of its own (tmpfs) at an empty folder; false where mounting is not allowed.
  bool MountTmpfs(const TempDir& at) {
    const std::string point = plt::UnixPath(at.Path());
    const std::wstring probe = at / L"probe";
    plt::WriteFileData(probe, "");
    const bool ok = Mount("/bin/mount -t tmpfs -o size=1m tmpfs " + point,
                          [&] { return !IsFile(probe); });
    if (ok) mounts_.push_back(point);
    DeleteFileW(probe.c_str());
    return ok;
  }
  // The folder made read-only by a bind mount of itself; false where that is not allowed.
  bool MountReadOnly(const std::wstring& folder) {
    const bool ok = plt::BindReadOnly(folder);
    mounts_.push_back(plt::UnixPath(folder));
    return ok;
  }
  bool Link(const std::wstring& link, const std::wstring& target) {
    plt::RunUnix("/bin/ln -s " + plt::UnixPath(target) + " " + plt::UnixPath(link));
    const DWORD a = EntryAttributes(link);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
  }
  std::wstring LeftLine(int n) const {
    return std::wstring(uitext::T(uitext::kLeftBehindPrefix)) + std::to_wstring(n) + uitext::T(uitext::kRecordedIn) +
           form->RecordPath();
  }
  std::vector<std::string> mounts_;
  TempDir vola{L"vola"}, volb{L"volb"};  // removed after their mounts are gone
};

// A file dropped from inside the destination stays where it is, drop after drop: each
// time counted as not moved, with the notice, named in the tooltip and on record with why.
TEST_F(FailureTest, FileDroppedFromInsideTheDestinationStays) {
  src.Write(L"out\\old.txt", "old");
  Start(L"/F" + src.Path() + L" /T" + (src / L"out"));
  form->Label1.SetColor(0x00112233);
  for (int i = 0; i < 2; ++i) {
    Drop({src / L"out\\old.txt"});
    EXPECT_EQ(L"move:0 / no move:1", Status());
    EXPECT_EQ(Status() + L"\n" + uitext::T(uitext::kWhyInside) + (src / L"out\\old.txt"),
              form->Label1.Hint());
    EXPECT_EQ(0x00EEDDCC, form->Color());
  }
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ((std::vector<std::wstring>{L"out\\old.txt"}), ListFiles(src.Path()));
  const std::string record = ReadFile(form->RecordPath());
  const std::string inside = "\nexists\t" + ToUtf8(src / L"out\\old.txt") + "\t" +
                             ToUtf8(src / L"out\\") + "\tinside\t0\r\n";
  const size_t first = record.find(inside);
  ASSERT_NE(std::string::npos, first) << record;
  EXPECT_NE(std::string::npos, record.find(inside, first + 1)) << record;
}

// The destination itself, a folder and a file in it, dropped with a file from outside:
// only that one moves; the others are each named with why, in either language's words.
TEST_F(FailureTest, ItemsFromInsideTheDestinationAreNamedWithWhy) {
  src.Write(L"a.txt", "a");
  src.Write(L"out\\old.txt", "old");
  src.Write(L"out\\sub\\deeper.txt", "deeper");
  Start(L"/F" + src.Path() + L" /T" + (src / L"out"));
  const std::vector<std::wstring> items{src / L"out\\", src / L"out\\sub", src / L"a.txt",
                                        src / L"out\\old.txt"};
  Drop(items);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:3", Status());
  const std::wstring ja = L"\n移動先フォルダの中にあります: ";
  EXPECT_EQ(Status() + ja + items[0] + ja + items[1] + ja + items[3], form->Label1.Hint());
  EXPECT_EQ((std::vector<std::wstring>{L"out\\a.txt", L"out\\old.txt", L"out\\sub\\deeper.txt"}),
            ListFiles(src.Path()));
  // Each on record, as it was dropped; the closing line counts them as not moved.
  const std::string record = ReadFile(form->RecordPath());
  for (size_t i : {0u, 1u, 3u})
    EXPECT_NE(std::string::npos, record.find("\nexists\t" + ToUtf8(items[i]) + "\t" +
                                             ToUtf8(src / L"out\\") + "\tinside\t0\r\n"))
        << ToUtf8(items[i]) << "\n" << record;
  const size_t end = record.rfind("\nend\t");
  ASSERT_NE(std::string::npos, end);
  EXPECT_EQ(0u, record.compare(record.find('\t', end + 5), 7, "\t1\t3\t0\t")) << record.substr(end);
  struct English {
    English() { uitext::SetJapaneseForTesting(0); }
    ~English() { uitext::SetJapaneseForTesting(-1); }
  } english;
  Drop({plt::TrimLast(src / L"out\\")});
  EXPECT_EQ(L"move:0 / no move:1", Status());
  EXPECT_EQ(Status() + L"\nIt is inside the destination folder: " + (src / L"out"),
            form->Label1.Hint());
}

// A file link, pointing out of the tree or nowhere, stays a link where it is, walked or
// dropped; what it points to is never moved.
TEST_F(FailureTest, FileLinksAreLeftWhereTheyAre) {
  TempDir outside(L"outside");
  outside.Write(L"secret.txt", "secret");
  src.Write(L"t\\a.txt", "a");
  // Wine marks links to folders as reparse points, but not links to files: there a file
  // link cannot be told from its file.
  if (!Link(src / L"t\\link.txt", outside / L"secret.txt") ||
      !Link(src / L"t\\dangling.txt", outside / L"none.txt"))
    GTEST_SKIP() << "this system does not mark links to files as reparse points";
  StartOnFolders();
  Drop({src / L"t"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ(Status() + L"\n" + LeftLine(2), form->Label1.Hint());
  EXPECT_EQ((std::vector<std::wstring>{L"t\\a.txt"}), ListFiles(dst.Path()));
  for (const wchar_t* name : {L"t\\link.txt", L"t\\dangling.txt"}) {
    Drop({src / name});
    EXPECT_TRUE(ui.boxes.empty()) << ToUtf8(name);
    EXPECT_EQ(L"move:0 / no move:0", Status());
    EXPECT_TRUE(EntryAttributes(src / name) & FILE_ATTRIBUTE_REPARSE_POINT) << ToUtf8(name);
  }
  EXPECT_EQ("secret", ReadFile(outside / L"secret.txt"));
  EXPECT_EQ((std::vector<std::wstring>{L"t\\a.txt"}), ListFiles(dst.Path()));
}

// Names that end in a dot or a space are moved under their own names, beside the names
// without them, and nothing else is touched.
TEST_F(FailureTest, NamesEndingInADotOrASpaceMoveAsThemselves) {
  const std::vector<std::pair<std::wstring, std::string>> files{
      {L"t\\x", "plain x"}, {L"t\\x.", "x with a dot"}, {L"t\\y", "plain y"},
      {L"t\\y ", "y with a space"}};
  src.MakeDir(L"t");
  for (const auto& f : files) {
    HANDLE h = CreateFileW((L"\\\\?\\" + (src / f.first)).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h) << ToUtf8(f.first);
    DWORD n;
    WriteFile(h, f.second.data(), static_cast<DWORD>(f.second.size()), &n, nullptr);
    CloseHandle(h);
  }
  StartOnFolders();
  Drop({src / L"t"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:4 / no move:0", Status());
  for (const auto& f : files) {
    EXPECT_EQ(f.second, ReadFile(L"\\\\?\\" + (dst / f.first))) << ToUtf8(f.first);
    EXPECT_EQ("<missing>", ReadFile(L"\\\\?\\" + (src / f.first))) << ToUtf8(f.first);
  }
}

// A folder that cannot be listed is passed over and counted; the files beside it move.
TEST_F(FailureTest, UnlistableSubFolderIsPassedOverAndTheRestMoves) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\locked\\hidden-away.txt", "in");
  src.Write(L"t\\b\\c.txt", "c");
  plt::RunUnix("/bin/chmod 000 " + plt::UnixPath(src / L"t\\locked"));
  ASSERT_TRUE([&] {
    pl::DirListing listing(src / L"t\\locked\\");
    return listing.Error() != 0;
  }()) << "this user lists every folder: run the tests without CAP_DAC_READ_SEARCH, as "
         "scripts/test.sh does";
  StartOnFolders();
  Drop({src / L"t"});
  plt::RunUnix("/bin/chmod 755 " + plt::UnixPath(src / L"t\\locked"));
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ(Status() + L"\n" + LeftLine(1) + L"\n" + uitext::T(uitext::kWhyUnlistable) +
                (src / L"t\\locked\\"),
            form->Label1.Hint());
  EXPECT_EQ((std::vector<std::wstring>{L"t\\a.txt", L"t\\b\\c.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ("in", ReadFile(src / L"t\\locked\\hidden-away.txt"));
}

// A destination that cannot be written: the box names the folder that could not be made,
// or the file and where it was to go, and says why.
TEST_F(FailureTest, ReadOnlyDestinationSaysWhatAndWhere) {
  src.Write(L"sub\\a.txt", "a");
  src.Write(L"b.txt", "b");
  if (!MountReadOnly(dst.Path())) GTEST_SKIP() << "mounting is not allowed here";
  StartOnFolders();
  Drop({src / L"sub\\a.txt"});
  ASSERT_EQ(1u, ui.boxes.size());
  std::vector<std::wstring> lines = Lines(ui.boxes[0].text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(uitext::T(uitext::kFolderPrefix) + (dst / L"sub\\"), lines[1]);
  EXPECT_NE(FirstLine(3), lines[0]);  // not "the file name is wrong"
  EXPECT_EQ("a", ReadFile(src / L"sub\\a.txt"));
  Drop({src / L"b.txt"});
  ASSERT_EQ(2u, ui.boxes.size());
  lines = Lines(ui.boxes[1].text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(src / L"b.txt", lines[1]);
  EXPECT_EQ(uitext::T(uitext::kTargetPrefix) + (dst / L"b.txt"), lines[2]);
  EXPECT_EQ("b", ReadFile(src / L"b.txt"));
  EXPECT_EQ(L"move:0 / no move:0 (エラー)", Status());
}

// A folder where a file should go is a skip like a file there: the file stays, the drop goes
// on, the notice shows, and the record says why.
TEST_F(FailureTest, FolderInTheWayIsASkipAndTheDropGoesOn) {
  src.Write(L"a.txt", "a");
  src.Write(L"b.txt", "b");
  dst.MakeDir(L"a.txt");
  StartOnFolders();
  Drop({src / L"a.txt", src / L"b.txt"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:1", Status());
  EXPECT_EQ(form->Label1.Color() ^ kColorComplementMask, form->Color());
  EXPECT_EQ("a", ReadFile(src / L"a.txt"));
  EXPECT_EQ("b", ReadFile(dst / L"b.txt"));
  EXPECT_TRUE(plt::IsDir(dst / L"a.txt"));
  const std::string record = ReadFile(form->RecordPath());
  EXPECT_NE(std::string::npos,
            record.find(ToUtf8(L"exists\t" + (src / L"a.txt") + L"\t" + (dst / L"a.txt") + L"\tfolder\t183\r\n")));
}

// A drop stopped on its second item says that the rest was not moved; the system's own
// explanation stands between.
TEST_F(FailureTest, DropStoppedBeforeItsEndSaysTheRestWasNotMoved) {
  src.Write(L"a.txt", "a");
  src.Write(L"c.txt", "c");
  StartOnFolders();
  Drop({src / L"a.txt", src / L"gone.txt", src / L"c.txt"});
  ASSERT_EQ(1u, ui.boxes.size());
  const std::vector<std::wstring> lines = Lines(ui.boxes[0].text);
  const std::wstring why = SystemExplanation(ERROR_FILE_NOT_FOUND);
  std::vector<std::wstring> expected{FirstLine(2), src / L"gone.txt"};
  if (!why.empty()) expected.push_back(why);
  expected.push_back(uitext::T(uitext::kRestNotMoved));
  EXPECT_EQ(expected, lines);
  EXPECT_EQ("c", ReadFile(src / L"c.txt"));
  EXPECT_EQ(L"move:1 / no move:0 (エラー: 残り 1 件)", Status());
  // The record: a stable word, the system's number, and the box's lines read back whole.
  const std::string record = ReadFile(form->RecordPath());
  const size_t at = record.find("\nfailed\t");
  ASSERT_NE(std::string::npos, at);
  const std::string line = record.substr(at + 1, record.find("\r\n", at) - at - 1);
  EXPECT_EQ((std::vector<std::wstring>{L"failed", L"refused", L"2", ui.boxes[0].text}),
            SplitRecordLine(line));
}

// Two volumes that give no serial number are still two folders: the roots of two of them
// have the same file number, and a folder of one dropped onto the other still moves.
TEST_F(FailureTest, VolumesWithoutSerialNumbersAreToldApart) {
  const TempDir& a = vola;
  const TempDir& b = volb;
  if (!MountTmpfs(a) || !MountTmpfs(b)) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  a.Write(L"s\\f.txt", "f");
  a.Write(L"s\\t\\g.txt", "g");
  Start(L"/F" + a.Path() + L" /T" + b.Path());
  Drop({a / L"s"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"s\\f.txt", L"s\\t\\g.txt"}), ListFiles(b.Path()));
}
