// Moves that must be whole or not at all: another volume (a small tmpfs), links inside a
// dropped folder, and the destination reached by another way.
#include "platform/fs/copy.h"
#include "platform/fs/folders.h"
#include "platform/fs/identity.h"
#include "platform/fs/partial.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "copyfile2_double.h"
#include "files_object.h"
#include "testbed.h"

using namespace pl;
using plt::IsDir;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

// A destination on a file system of its own, one MiB large, mounted for the test. Each case
// runs twice: with the program's own copy, as under Wine, and with the system's copy where
// Windows has one (through a double keeping its contract).
class CrossVolumeTest : public plt::FolderFormTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool BySystem() const { return GetParam(); }
  void SetUp() override {
    FolderFormTest::SetUp();
    SetCopyCalls(&calls_);
    mountPoint_ = plt::UnixPath(vol.Path());
    // The volume itself tells whether it came: mounting may not be allowed here.
    if (!mountPoint_.empty()) plt::RunUnix("/bin/mount -t tmpfs -o size=1m tmpfs " + mountPoint_);
    mounted_ = !mountPoint_.empty() && Mounted();
    if (!mounted_)
      GTEST_SKIP() << "mounting a tmpfs is not allowed here; the cross-volume cases need one";
    Start(L"/F" + src.Path() + L" /T" + vol.Path());
  }
  void TearDown() override {
    FolderFormTest::TearDown();
    SetCopyCalls(nullptr);
    for (const std::string& point : readOnly_) plt::RunUnix("/bin/umount -l " + point);
    if (mountPoint_.empty()) return;
    plt::RunUnix("/bin/umount " + mountPoint_);
    // A handle the wineserver still holds keeps it busy: detached then, so that no mount
    // outlives the test.
    if (Mounted()) plt::RunUnix("/bin/umount -l " + mountPoint_);
  }
  // A rename from the source folder into it is refused as one across volumes.
  bool Mounted() const {
    plt::WriteFileData(src / L"probe", "p");
    const BOOL renamed = MoveFileExW((src / L"probe").c_str(), (vol / L"probe").c_str(), 0);
    const DWORD err = GetLastError();
    DeleteFileW((src / L"probe").c_str());
    DeleteFileW((vol / L"probe").c_str());
    return !renamed && err == ERROR_NOT_SAME_DEVICE;
  }
  static std::string Data(size_t size, char c) { return std::string(size, c); }
  // A folder t of two files dropped, its worker held as the second file's move starts.
  std::unique_ptr<plt::WorkerHold> DropTwoHeldAtTheSecond() {
    src.Write(L"t\\a.txt", "a");
    src.Write(L"t\\b.txt", "b");
    auto moves = std::make_shared<int>(0);
    auto hold = std::make_unique<plt::WorkerHold>(
        [moves](const std::wstring&) { return ++*moves == 2; }, MoverStep::Move);
    plt::SendDrop(form->Handle(), {src / L"t"});
    return hold;
  }
  // A file another program holds open with that access while it is dropped stays as it is:
  // the move is refused, with its box, before anything is made at the target.
  void ExpectHeldElsewhereStays(const wchar_t* name, DWORD access, const std::string& data) {
    src.Write(name, data);
    HANDLE other = CreateFileW((src / name).c_str(), access,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, other);
    Drop({src / name});
    CloseHandle(other);
    ASSERT_EQ(1u, ui.boxes.size());
    EXPECT_NE(std::wstring::npos, ui.boxes[0].text.find(src / name));
    EXPECT_EQ(data, ReadFile(src / name));
    EXPECT_TRUE(ListFiles(vol.Path()).empty());
    EXPECT_EQ(L"move:0 / no move:0 (エラー)", Status());
  }
  // Takes the source from its name while the worker holds it. A held file cannot be renamed
  // itself: the folder above it, "t", is renamed and made again, and the double tells where
  // the file went, as Windows does through the file's own handle.
  void MoveAside(const std::wstring& name, const std::wstring& aside, bool held) {
    if (!held) {
      ASSERT_TRUE(MoveFileExW((src / name).c_str(), (src / aside).c_str(), 0));
      return;
    }
    FileIdentity file;
    ASSERT_TRUE(GetFileIdentity(src / name, file));
    system_.movedFile = file.id.low;
    system_.movedTo = src / aside;
    ASSERT_TRUE(MoveFileExW((src / L"t").c_str(), (src / L"t-aside").c_str(), 0));
    ASSERT_TRUE(CreateDirectoryW((src / L"t").c_str(), nullptr));
  }
  TempDir vol{L"vol"};
  std::string mountPoint_;
  bool mounted_ = false;
  // Where a drop's source folder was mounted read-only.
  bool MountReadOnly(const std::wstring& folder) {
    readOnly_.push_back(plt::UnixPath(folder));
    return plt::BindReadOnly(folder);
  }
  // The record's line for the temporary copy about to be made; empty if none came.
  std::wstring PartialOnRecord() {
    std::wstring partial;
    plt::PumpUntil([&] {
      const std::string record = ReadFile(form->RecordPath());
      const size_t at = record.rfind("\npartial\t");
      if (at == std::string::npos) return false;
      const size_t end = record.find_first_of("\t\r\n", at + 9);
      if (end == std::string::npos) return false;
      partial = FromUtf8(record.substr(at + 9, end - at - 9));
      return true;
    });
    return partial;
  }
  std::vector<std::string> readOnly_;
  plt::CopyFile2Double system_;
  // The double's attribute call both ways, its copy only for the system's.
  CopyCalls Calls() {
    CopyCalls calls = system_.Calls();
    if (!BySystem()) calls.copyFile2 = nullptr;
    return calls;
  }
  const CopyCalls calls_ = Calls();
};

INSTANTIATE_TEST_SUITE_P(, CrossVolumeTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "SystemCopy" : "OwnCopy";
                         });

TEST_P(CrossVolumeTest, FileMovesWhole) {
  src.Write(L"a\\small.txt", "small");
  {  // an old time, that a copy made now could not have by chance
    SYSTEMTIME old{2001, 2, 0, 3, 4, 5, 6, 0};
    FILETIME time;
    SystemTimeToFileTime(&old, &time);
    HANDLE h = CreateFileW((src / L"a\\small.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
    CloseHandle(h);
  }
  FileStamp before{};
  ASSERT_TRUE(GetFileStamp(src / L"a\\small.txt", before));
  SetFileAttributesW((src / L"a\\small.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  Drop({src / L"a\\small.txt"});
  FileStamp after{};
  ASSERT_TRUE(GetFileStamp(vol / L"a\\small.txt", after));
  EXPECT_EQ(before.written, after.written);  // the copy is the file, its time unchanged
  EXPECT_EQ(5u, after.size);
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ("small", ReadFile(vol / L"a\\small.txt"));
  EXPECT_FALSE(IsFile(src / L"a\\small.txt"));  // read-only, and gone like a renamed file
  // The copy keeps the source's attributes, and is hidden no more once it has its name.
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
            FileAttributes(vol / L"a\\small.txt") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"a\\small.txt"}), ListFiles(vol.Path()));
}

// Every file of a tree, folder after folder: after the first file of a folder the others
// go straight to the copy.
TEST_P(CrossVolumeTest, TreeMovesWhole) {
  for (const wchar_t* name : {L"t\\a.txt", L"t\\b.txt", L"t\\s\\c.txt", L"t\\s\\d.txt", L"t\\e.txt"})
    src.Write(name, ToUtf8(name));
  src.Write(L"t\\empty.txt", "");
  Drop({src / L"t"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:6 / no move:0", Status());
  const std::vector<std::wstring> all{L"t\\a.txt", L"t\\b.txt", L"t\\e.txt", L"t\\empty.txt",
                                      L"t\\s\\c.txt", L"t\\s\\d.txt"};
  EXPECT_EQ(all, ListFiles(vol.Path()));
  for (const std::wstring& name : all)
    EXPECT_EQ(name == L"t\\empty.txt" ? "" : ToUtf8(name), ReadFile(vol / name)) << ToUtf8(name);
  EXPECT_TRUE(ListFiles(src.Path()).empty());
}

// The folder a drop's files go into across volumes is held while they come: another program
// cannot rename it from under them, so each file lands where its record line says.
TEST_P(CrossVolumeTest, TargetFolderCannotBeRenamedWhileItsFilesCome) {
  const auto hold = DropTwoHeldAtTheSecond();
  ASSERT_TRUE(hold->WaitReached());
  ASSERT_EQ(1u, ListFiles(vol.Path()).size());
  EXPECT_FALSE(MoveFileExW((vol / L"t").c_str(), (vol / L"aside").c_str(), 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  hold->Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"t\\a.txt", L"t\\b.txt"}), ListFiles(vol.Path()));
  const std::string record = ReadFile(form->RecordPath());
  for (const wchar_t* name : {L"t\\a.txt", L"t\\b.txt"})
    EXPECT_NE(std::string::npos,
              record.find(ToUtf8(L"\t" + (src / name) + L"\t" + (vol / name) + L"\t")))
        << ToUtf8(name);
}

// A target folder removed by a program that shares nothing (outside Windows' rules) between
// two of its files: the next file goes by its path, the folder is made again, and nothing is
// lost or left behind.
TEST_P(CrossVolumeTest, TargetFolderRemovedUnderTheDropIsMadeAgain) {
  const auto hold = DropTwoHeldAtTheSecond();
  ASSERT_TRUE(hold->WaitReached());
  const std::wstring first = hold->HeldFile() == src / L"t\\a.txt" ? L"t\\b.txt" : L"t\\a.txt";
  const std::wstring second = first == L"t\\a.txt" ? L"t\\b.txt" : L"t\\a.txt";
  ASSERT_TRUE(IsFile(vol / first));
  ASSERT_EQ(0, plt::RunUnix("/bin/rm -r " + plt::UnixPath(vol / L"t")));
  hold->Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{second}), ListFiles(vol.Path()));  // no temporary copy
  EXPECT_EQ(ToUtf8(second.substr(2, 1)), ReadFile(vol / second));
  EXPECT_TRUE(ListFiles(src.Path()).empty());
}

// A folder of the destination's volume mounted inside a dropped tree is left where it is, as
// a link is: the walk never leaves the tree's volume, so once one of its files has crossed
// volumes, the others are copied without a rename tried first.
TEST_P(CrossVolumeTest, MountedFolderInADroppedTreeIsLeftAsALink) {
  src.Write(L"t\\a\\x.txt", "x");
  src.Write(L"t\\b\\y.txt", "y");
  src.Write(L"t\\c\\z.txt", "z");
  vol.Write(L"elsewhere\\m.txt", "m");
  src.MakeDir(L"t\\m");
  const std::string point = plt::UnixPath(src / L"t\\m");
  ASSERT_EQ(0, plt::RunUnix("/bin/mount --bind " + plt::UnixPath(vol / L"elsewhere") + " " + point));
  readOnly_.push_back(point);  // detached at the end whatever happens
  Drop({src / L"t"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:3 / no move:0", Status());
  for (const wchar_t* name : {L"t\\a\\x.txt", L"t\\b\\y.txt", L"t\\c\\z.txt"})
    EXPECT_EQ(ToUtf8(std::wstring(name).substr(4, 1)), ReadFile(vol / name));
  EXPECT_EQ("m", ReadFile(vol / L"elsewhere\\m.txt"));
  EXPECT_FALSE(IsDir(vol / L"t\\m"));
  EXPECT_NE(std::string::npos,
            ReadFile(form->RecordPath()).find(ToUtf8(L"\nleft\t" + (src / L"t\\m") + L"\tlink\t")));
}

TEST_P(CrossVolumeTest, FileLargerThanTheFreeSpaceLeavesNothingBehind) {
  const std::string big = Data(3 * 1024 * 1024, 'b');
  src.Write(L"big.bin", big);
  const TColor before = form->Color();
  Drop({src / L"big.bin"});
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_NE(std::wstring::npos, ui.boxes[0].text.find(src / L"big.bin"));
  EXPECT_EQ(big, ReadFile(src / L"big.bin"));
  EXPECT_TRUE(ListFiles(vol.Path()).empty());  // neither a stub nor a temporary copy
  EXPECT_EQ(0, SkippedCount);                  // a failure is never a skip
  EXPECT_EQ(before, form->Color());
  EXPECT_EQ(L"move:0 / no move:0 (エラー)", Status());
}

TEST_P(CrossVolumeTest, VolumeFillingInTheMiddleOfAFolder) {
  for (int i = 0; i < 5; ++i) src.Write(L"t\\f" + std::to_wstring(i) + L".bin", Data(300 * 1024, char('0' + i)));
  Drop({src / L"t"});
  ASSERT_EQ(1u, ui.boxes.size());
  int moved = 0;
  for (int i = 0; i < 5; ++i) {
    const std::wstring rel = L"t\\f" + std::to_wstring(i) + L".bin";
    const std::string content = Data(300 * 1024, char('0' + i));
    const bool atSource = ReadFile(src / rel) == content, atTarget = ReadFile(vol / rel) == content;
    EXPECT_TRUE(atSource != atTarget) << i;
    moved += atTarget;
  }
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, 5);
  EXPECT_EQ(static_cast<size_t>(moved), ListFiles(vol.Path()).size());  // no partial file left
}

// A file another program holds open for writing is not copied half-written: the move is
// refused before anything is made at the target, and the file stays as it is.
TEST_P(CrossVolumeTest, FileOpenForWritingElsewhereStays) {
  ExpectHeldElsewhereStays(L"busy.txt", GENERIC_WRITE, "being written");
}

// A file of the user's that happens to be named like a temporary copy is never deleted or
// replaced by a move: the program's temporary copies have names of their own.
TEST_P(CrossVolumeTest, UserFileNamedLikeATemporaryCopySurvives) {
  src.Write(L"y.txt", "whole");
  vol.Write(L".y.txt.pathleap-partial", "mine");
  Drop({src / L"y.txt"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ("whole", ReadFile(vol / L"y.txt"));
  EXPECT_FALSE(IsFile(src / L"y.txt"));
  EXPECT_EQ("mine", ReadFile(vol / L".y.txt.pathleap-partial"));
  EXPECT_EQ((std::vector<std::wstring>{L".y.txt.pathleap-partial", L"y.txt"}), ListFiles(vol.Path()));
  EXPECT_EQ(L"move:1 / no move:0", Status());
}

TEST_P(CrossVolumeTest, ExistingTargetIsASkipAndKept) {
  src.Write(L"x.txt", "new");
  vol.Write(L"x.txt", "old");
  Drop({src / L"x.txt"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ("old", ReadFile(vol / L"x.txt"));
  EXPECT_EQ("new", ReadFile(src / L"x.txt"));
  EXPECT_EQ(L"move:0 / no move:1", Status());
  EXPECT_EQ(static_cast<TColor>(form->Label1.Color() ^ 0x00FFFFFF), form->Color());
  EXPECT_EQ((std::vector<std::wstring>{L"x.txt"}), ListFiles(vol.Path()));
}

// A file whose target exists is a skip before any byte is copied: on a volume too full for
// its copy, it is counted as skipped, not refused.
// A file that comes to a target's name in a folder the drop made, once the folder is made:
// the file there is kept, the dropped one stays, and no copy is left behind.
TEST_P(CrossVolumeTest, FileAtATargetNameInAFolderTheDropMadeIsKept) {
  src.Write(L"t\\a.txt", "dropped");
  src.Write(L"t\\b.txt", "dropped");
  int moves = 0;  // the second file's move is held, whichever the folder lists first
  plt::WorkerHold hold([&moves](const std::wstring&) { return ++moves == 2; }, MoverStep::Move);
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  const std::wstring name = L"t\\" + hold.HeldFile().substr(hold.HeldFile().rfind(L'\\') + 1);
  ASSERT_TRUE(IsDir(vol / L"t"));  // made for the first file
  plt::WriteFileData(vol / name, "theirs");
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:1", Status());
  EXPECT_EQ("theirs", ReadFile(vol / name));
  EXPECT_EQ("dropped", ReadFile(src / name));
  EXPECT_EQ((std::vector<std::wstring>{L"t\\a.txt", L"t\\b.txt"}), ListFiles(vol.Path()));
  EXPECT_NE(std::string::npos, ReadFile(form->RecordPath()).find(ToUtf8(
      L"\nexists\t" + (src / name) + L"\t" + (vol / name) + L"\texists\t80\r\n")));
}

TEST_P(CrossVolumeTest, SkipOnANearlyFullVolumeCopiesNothing) {
  vol.Write(L"fill.bin", Data(900 * 1024, 'f'));
  vol.Write(L"t\\big.bin", "old");
  for (const wchar_t* name : {L"t\\a.txt", L"t\\b.txt", L"t\\c.txt"}) src.Write(name, "small");
  src.Write(L"t\\big.bin", Data(3 * 1024 * 1024, 'b'));
  Drop({src / L"t"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:3 / no move:1", Status());
  EXPECT_EQ("old", ReadFile(vol / L"t\\big.bin"));
  EXPECT_EQ(Data(3 * 1024 * 1024, 'b'), ReadFile(src / L"t\\big.bin"));
  EXPECT_EQ((std::vector<std::wstring>{L"fill.bin", L"t\\a.txt", L"t\\b.txt", L"t\\big.bin",
                                       L"t\\c.txt"}),
            ListFiles(vol.Path()));  // and no temporary copy
}

// Esc while a file is being copied onto the other volume: the copy, hidden while it is made
// and shown with its progress, is cut off and deleted; the source stays whole, and nothing
// counts as moved.
TEST_P(CrossVolumeTest, StopDuringACopyLeavesTheSourceAndNoCopy) {
  const std::string big = Data(600 * 1024, 'g');
  src.Write(L"big.bin", big);
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"big.bin") != std::wstring::npos; },
                       MoverStep::CopyMidway);
  plt::SendDrop(form->Handle(), {src / L"big.bin"});
  ASSERT_TRUE(hold.WaitReached());
  const std::vector<std::wstring> during = ListFiles(vol.Path());
  ASSERT_EQ(1u, during.size());
  EXPECT_TRUE(IsPartialCopyName(vol / during[0])) << ToUtf8(during[0]);
  EXPECT_TRUE(FileAttributes(vol / during[0]) & FILE_ATTRIBUTE_HIDDEN);
  // The first part of 600 KiB is copied: 42%, shown once the copy has taken half a second.
  EXPECT_TRUE(plt::PumpUntil([&] { return Status() == L"move:0 / no move:0 (0/1) (42%)"; })) << ToUtf8(Status());
  plt::PressKey(form->Handle(), VK_ESCAPE, false);
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(big, ReadFile(src / L"big.bin"));
  EXPECT_TRUE(ListFiles(vol.Path()).empty());
  EXPECT_EQ(L"move:0 / no move:0 (中止: 残り 1 件)", Status());  // the file in hand stays
}

// A drop across volumes taken at once after the start: the start-up clean-up, which reads
// the record, never deletes this process's own temporary copy under it.
TEST_P(CrossVolumeTest, CopyStartedAtOnceAfterTheStartIsNotTidiedAway) {
  const std::string big = Data(600 * 1024, 'q');
  src.Write(L"big.bin", big);
  form.reset();
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"big.bin") != std::wstring::npos; },
                       MoverStep::CopyMidway);
  Start(L"/F" + src.Path() + L" /T" + vol.Path(), false);
  plt::SendDrop(form->Handle(), {src / L"big.bin"});
  ASSERT_TRUE(hold.WaitReached());
  const std::vector<std::wstring> during = ListFiles(vol.Path());
  ASSERT_EQ(1u, during.size());
  // Time passes on purpose: the clean-up came 200 ms after the start before it ran first.
  plt::PumpUntil([] { return false; }, 500);
  EXPECT_TRUE(IsFile(vol / during[0]));
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(big, ReadFile(vol / L"big.bin"));
  EXPECT_FALSE(IsFile(src / L"big.bin"));
}

// The copy gets the source's times and marks while it still has its temporary name, the
// read-only mark last, and the hidden one goes before the copy takes the target's name.
// The system's copy, where there is one, makes the bytes and never takes a name that exists.
TEST_P(CrossVolumeTest, CopyGetsItsAttributesBeforeItsName) {
  src.Write(L"r.txt", "read only");
  SetFileAttributesW((src / L"r.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  Drop({src / L"r.txt"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ("read only", ReadFile(vol / L"r.txt"));
  EXPECT_FALSE(IsFile(src / L"r.txt"));
  EXPECT_EQ(BySystem() ? 1 : 0, system_.copies);
  EXPECT_TRUE(system_.sawFailIfExists);
  ASSERT_EQ(2u, system_.attributeCalls.size());
  for (const auto& call : system_.attributeCalls) {
    EXPECT_TRUE(IsPartialCopyName(vol / call.name)) << ToUtf8(call.name);
    EXPECT_FALSE(call.attributes & FILE_ATTRIBUTE_HIDDEN);
  }
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), system_.attributeCalls[0].attributes);
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
            system_.attributeCalls[1].attributes);
  EXPECT_EQ((std::vector<std::wstring>{L"r.txt"}), ListFiles(vol.Path()));
}

// A copy that cannot be given the source's times and marks is no copy of it: it is deleted,
// the source stays whole, and the drop stops with a box.
TEST_P(CrossVolumeTest, FailingAttributeCallDiscardsTheCopy) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\b.txt", "b");
  system_.failAttributeCall = 1;
  Drop({src / L"t"});
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_NE(std::wstring::npos, ui.boxes[0].text.find(src / L"t\\a.txt")) << ToUtf8(ui.boxes[0].text);
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"t\\b.txt"));
  EXPECT_TRUE(ListFiles(vol.Path()).empty());  // no copy, hidden or not
  EXPECT_EQ(L"move:0 / no move:0 (エラー: 残り 1 件)", Status());
}

// A file of someone else's that takes the temporary copy's name just before the copy is
// never written over nor deleted: the move is refused and the source stays.
TEST_P(CrossVolumeTest, TemporaryNameTakenMeanwhileIsLeftAlone) {
  src.Write(L"x.txt", "source");
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"x.txt") != std::wstring::npos; },
                       MoverStep::Copy);
  plt::SendDrop(form->Handle(), {src / L"x.txt"});
  ASSERT_TRUE(hold.WaitReached());
  const std::wstring partial = PartialOnRecord();
  ASSERT_TRUE(IsPartialCopyName(partial)) << ToUtf8(partial);
  plt::WriteFileData(partial, "someone else's");
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_EQ("someone else's", ReadFile(partial));
  EXPECT_EQ("source", ReadFile(src / L"x.txt"));
  EXPECT_FALSE(IsFile(vol / L"x.txt"));
  EXPECT_EQ(L"move:0 / no move:0 (エラー)", Status());
}

// A source on a volume that will not let it go (here a read-only mount, where the deletion
// is refused only as its handle closes): the copy is taken back, so the file is never at
// both places, and the drop stops with a box naming the source.
TEST_P(CrossVolumeTest, SourceThatCannotBeDeletedTakesItsCopyBack) {
  src.Write(L"ro\\a.txt", "kept");
  src.Write(L"ro\\b.txt", "kept too");
  if (!MountReadOnly(src / L"ro")) GTEST_SKIP() << "a read-only bind mount is not allowed here";
  Drop({src / L"ro"});
  ASSERT_EQ(1u, ui.boxes.size());
  EXPECT_NE(std::wstring::npos, ui.boxes[0].text.find(src / L"ro\\a.txt")) << ToUtf8(ui.boxes[0].text);
  EXPECT_EQ("kept", ReadFile(src / L"ro\\a.txt"));
  EXPECT_EQ("kept too", ReadFile(src / L"ro\\b.txt"));
  // The copy was made, and taken back.
  EXPECT_NE(std::string::npos, ReadFile(form->RecordPath()).find("\npartial\t"));
  EXPECT_TRUE(ListFiles(vol.Path()).empty());
  EXPECT_EQ(L"move:0 / no move:0 (エラー: 残り 1 件)", Status());
}

// Undo brings files back from the other volume the same way they went: whole or not at all.
TEST_P(CrossVolumeTest, UndoBringsFilesBackAcrossVolumes) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\s\\b.txt", "b");
  Drop({src / L"t"});
  ASSERT_EQ(L"move:2 / no move:0", Status());
  plt::PressKey(form->Handle(), 'Z');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(plt::Undone(L"undo:2 / no undo:0"), Status());
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
  EXPECT_EQ("b", ReadFile(src / L"t\\s\\b.txt"));
  EXPECT_TRUE(ListFiles(vol.Path()).empty());
  EXPECT_FALSE(IsDir(vol / L"t"));
  // The undo's own temporary copies are on record too, for a start after a cut-off undo.
  const std::string record = ReadFile(form->RecordPath());
  const size_t undo = record.find("\nundo\t");
  ASSERT_NE(std::string::npos, undo);
  EXPECT_NE(std::string::npos, record.find("\npartial\t", undo));
}

// Another program renames the file aside and saves a new one under its name while the file
// is being copied: the new file is not deleted, the old one stays aside, its copy is taken
// back, and the drop goes on with the next file. The program's own copy holds the file
// against renames, so there the folder above it is renamed aside, the held file's path
// following it as Windows' does.
TEST_P(CrossVolumeTest, SourceRenamedAsideAndReplacedMidCopyStays) {
  const std::string old = Data(600 * 1024, 'o');
  const bool held = !BySystem();
  const std::wstring name = held ? L"t\\big.bin" : L"big.bin";
  const std::wstring aside = held ? L"t-aside\\big.bin" : L"aside.bin";
  src.Write(name, old);
  src.Write(L"next.txt", "next");
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"big.bin") != std::wstring::npos; },
                       MoverStep::CopyMidway);
  plt::SendDrop(form->Handle(), {src / name, src / L"next.txt"});
  ASSERT_TRUE(hold.WaitReached());
  ASSERT_NO_FATAL_FAILURE(MoveAside(name, aside, held));
  plt::WriteFileData(src / name, "new version");
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ("new version", ReadFile(src / name));
  EXPECT_EQ(old, ReadFile(src / aside));
  EXPECT_EQ((std::vector<std::wstring>{L"next.txt"}), ListFiles(vol.Path()));  // no copy of either
  EXPECT_EQ("next", ReadFile(vol / L"next.txt"));
  EXPECT_EQ(L"move:1 / no move:1", Status());
  EXPECT_NE(std::string::npos, ReadFile(form->RecordPath()).find(ToUtf8(
      L"\nexists\t" + (src / name) + L"\t" + (vol / name) + L"\treplaced\t0\r\n")));
  EXPECT_EQ(static_cast<TColor>(form->Label1.Color() ^ 0x00FFFFFF), form->Color());
  EXPECT_NE(std::wstring::npos,
            form->Label1.Hint().find(uitext::T(uitext::kWhyReplaced) + (src / name)))
      << ToUtf8(form->Label1.Hint());
}

// A symbolic link put at a walked file's name before its copy starts is neither followed
// nor deleted: the file opened is not the one the walk saw, so nothing is copied.
TEST_P(CrossVolumeTest, LinkPlantedAtTheSourceNameIsNotFollowed) {
  TempDir outside(L"outside");
  outside.Write(L"secret.txt", "secret");
  src.Write(L"t\\a.txt", "walked");
  src.Write(L"t\\b.txt", "b");
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"a.txt") != std::wstring::npos; },
                       MoverStep::Move);
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  ASSERT_TRUE(MoveFileExW((src / L"t\\a.txt").c_str(), (src / L"t\\aside.txt").c_str(), 0));
  ASSERT_EQ(0, plt::RunUnix("/bin/ln -s " + plt::UnixPath(outside / L"secret.txt") + " " +
                            plt::UnixPath(src / L"t\\a.txt")));
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(0, plt::RunUnix("/usr/bin/test -L " + plt::UnixPath(src / L"t\\a.txt")));
  EXPECT_EQ("secret", ReadFile(outside / L"secret.txt"));
  EXPECT_EQ("walked", ReadFile(src / L"t\\aside.txt"));
  EXPECT_EQ((std::vector<std::wstring>{L"t\\b.txt"}), ListFiles(vol.Path()));
  EXPECT_EQ(L"move:1 / no move:1", Status());
  EXPECT_NE(std::string::npos, ReadFile(form->RecordPath()).find(ToUtf8(
      L"\nexists\t" + (src / L"t\\a.txt") + L"\t" + (vol / L"t\\a.txt") + L"\treplaced\t0\r\n")));
  EXPECT_EQ(BySystem() ? 1 : 0, system_.copies);  // b.txt alone
  EXPECT_TRUE(system_.sawCopySymlink);
}

// A link put at the name once the source is open, just before its copy: the program's own
// copy reads the file it opened; the system's, which opens the source by its name, copies
// the link as a link. Either copy is taken back, as the name no longer leads to the file
// opened, and the file, the link and the link's target stay as they were. The file the
// program's own copy holds cannot be renamed: there its folder is renamed aside, the held
// file's path following it as Windows' does, and the link put in a new folder of that name.
TEST_P(CrossVolumeTest, LinkPlantedOnceTheSourceIsOpenTakesTheCopyBack) {
  TempDir outside(L"outside");
  outside.Write(L"secret.txt", "secret");
  const bool held = !BySystem();
  const std::wstring name = held ? L"t\\a.txt" : L"a.txt";
  const std::wstring aside = held ? L"t-aside\\a.txt" : L"aside.txt";
  src.Write(name, "mine");
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"a.txt") != std::wstring::npos; },
                       MoverStep::Copy);
  plt::SendDrop(form->Handle(), {src / name});
  ASSERT_TRUE(hold.WaitReached());
  ASSERT_NO_FATAL_FAILURE(MoveAside(name, aside, held));
  ASSERT_EQ(0, plt::RunUnix("/bin/ln -s " + plt::UnixPath(outside / L"secret.txt") + " " +
                            plt::UnixPath(src / name)));
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(BySystem() ? 1 : 0, system_.copies);
  EXPECT_EQ("mine", ReadFile(src / aside));
  EXPECT_EQ(0, plt::RunUnix("/usr/bin/test -L " + plt::UnixPath(src / name)));
  EXPECT_EQ("secret", ReadFile(outside / L"secret.txt"));
  EXPECT_TRUE(ListFiles(vol.Path()).empty());
  EXPECT_EQ(L"move:0 / no move:1", Status());
}

// The program's own copy alone, which holds the file it copies.
class OwnCopyTest : public CrossVolumeTest {};
INSTANTIATE_TEST_SUITE_P(, OwnCopyTest, ::testing::Values(false),
                         [](const ::testing::TestParamInfo<bool>&) { return "OwnCopy"; });

// While it is copied, no other program can rename or delete the file: it moves whole.
TEST_P(OwnCopyTest, FileHeldWhileCopiedCannotBeRenamedOrDeleted) {
  const std::string data = Data(600 * 1024, 'h');
  src.Write(L"t\\big.bin", data);
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"big.bin") != std::wstring::npos; },
                       MoverStep::CopyMidway);
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  EXPECT_FALSE(MoveFileExW((src / L"t\\big.bin").c_str(), (src / L"t\\aside.bin").c_str(), 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  EXPECT_FALSE(DeleteFileW((src / L"t\\big.bin").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ(data, ReadFile(vol / L"t\\big.bin"));
  EXPECT_TRUE(ListFiles(src.Path()).empty());
}

// A file another program holds open with the right to delete it (to rename it, say) cannot
// be held by the program's own copy: it stays, as a file open for writing does.
TEST_P(OwnCopyTest, FileHeldForDeletionElsewhereStays) {
  ExpectHeldElsewhereStays(L"held.txt", DELETE | FILE_READ_ATTRIBUTES, "theirs to rename");
}

// A file dropped under a name spelled otherwise than the file system spells it: the path the
// held file has is not the name, so the name is asked which file it leads to, and the file
// moves.
// Once a dropped tree is known to cross volumes, the sources of a folder's files are held,
// copied and undeletable, until a run of them is in place; then they go together, and each is
// counted and on record as it would have been alone.
TEST_P(OwnCopyTest, SourcesOfAFolderAreHeldUntilTheyGoTogether) {
  for (const wchar_t* name : {L"t\\a.txt", L"t\\b.txt", L"t\\c.txt", L"t\\d.txt"})
    src.Write(name, ToUtf8(name));
  std::vector<std::wstring> order;  // written by the worker until it is held
  plt::WorkerHold hold([&order](const std::wstring& source) {
    order.push_back(source);
    return order.size() == 4;
  });
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  ASSERT_EQ(4u, order.size());
  EXPECT_FALSE(IsFile(order[0]));  // the first crossed alone, and went at once
  for (size_t k = 1; k < 3; ++k) {
    EXPECT_TRUE(IsFile(order[k])) << ToUtf8(order[k]);
    EXPECT_FALSE(DeleteFileW(order[k].c_str()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());
  }
  EXPECT_EQ(3u, ListFiles(vol.Path()).size());
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:4 / no move:0", Status());
  EXPECT_TRUE(ListFiles(src.Path()).empty());
  const std::string record = ReadFile(form->RecordPath());
  size_t at = 0;
  for (const std::wstring& source : order) {
    const std::wstring rel = source.substr(src.Path().size());
    const size_t line = record.find(ToUtf8(L"\nmoved\t" + source + L"\t" + (vol / rel) + L"\t"));
    EXPECT_NE(std::string::npos, line) << ToUtf8(rel);
    EXPECT_GT(line, at) << "in the order they were dropped: " << ToUtf8(rel);
    at = line == std::string::npos ? at : line;
    EXPECT_EQ(ToUtf8(rel), ReadFile(vol / rel));
  }
}

// The folder of held sources renamed aside, and another made in its place with new files of
// the same names, before they go: none of the held files is deleted, their copies are taken
// back, and the new files stay. (Windows refuses to rename a folder with files open in it;
// the double tells the folder's new path as Windows would, were it let.)
TEST_P(OwnCopyTest, HeldSourcesWhoseFolderWasRenamedAsideStay) {
  for (const wchar_t* name : {L"t\\s\\a.txt", L"t\\s\\b.txt", L"t\\s\\c.txt"})
    src.Write(name, "old " + ToUtf8(name));
  std::vector<std::wstring> order;
  plt::WorkerHold hold([&order](const std::wstring& source) {
    order.push_back(source);
    return order.size() == 3;
  });
  plt::SendDrop(form->Handle(), {src / L"t"});
  ASSERT_TRUE(hold.WaitReached());
  const std::wstring moved = order[0].substr(order[0].rfind(L'\\') + 1),
                     held = order[1].substr(order[1].rfind(L'\\') + 1),
                     last = order[2].substr(order[2].rfind(L'\\') + 1);
  FileIdentity folder;
  ASSERT_TRUE(GetFileIdentity(src / L"t\\s", folder));
  system_.movedFile = folder.id.low;
  system_.movedTo = src / L"t\\aside";
  ASSERT_TRUE(MoveFileExW((src / L"t\\s").c_str(), (src / L"t\\aside").c_str(), 0));
  for (const std::wstring& name : {held, last}) src.Write(L"t\\s\\" + name, "new " + ToUtf8(name));
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:2", Status());
  EXPECT_EQ("old t\\s\\" + ToUtf8(moved), ReadFile(vol / (L"t\\s\\" + moved)));
  EXPECT_EQ("old t\\s\\" + ToUtf8(held), ReadFile(src / (L"t\\aside\\" + held)));
  EXPECT_EQ("new " + ToUtf8(held), ReadFile(src / (L"t\\s\\" + held)));
  EXPECT_EQ("new " + ToUtf8(last), ReadFile(src / (L"t\\s\\" + last)));
  EXPECT_EQ((std::vector<std::wstring>{L"t\\s\\" + moved}), ListFiles(vol.Path()));
}

// A drop across volumes killed, in a process of its own, while a run of a folder's sources is
// held: no file is at neither place, and one Ctrl+Z after a start takes back every file that
// had left its source. The held ones never left theirs: their copies, not on record, are the
// only files at both places.
TEST_P(OwnCopyTest, DropKilledWhileSourcesAreHeldIsTakenBackWhole) {
  constexpr int kFiles = 200, kHeldAfter = 57;
  auto name = [](int i) {
    return L"k\\d" + std::to_wstring(i / 10) + L"\\f" + std::to_wstring(i) + L".txt";
  };
  for (int i = 0; i < kFiles; ++i) src.Write(name(i), "k" + std::to_string(i));
  int moved = 0;
  std::vector<std::wstring> both;
  // Killed once the lines of the files gone are out of memory (within a quarter of a second
  // while the worker is held): a copy is told from its source's line only by their volumes,
  // which Wine gives one serial number.
  auto linesOut = [&] {
    moved = 0;
    both.clear();
    for (int i = 0; i < kFiles; ++i) {
      const bool atSource = IsFile(src / name(i)), atTarget = IsFile(vol / name(i));
      if (atTarget && !atSource) ++moved;
      if (atTarget && atSource) both.push_back(name(i));
    }
    size_t lines = 0;
    for (const std::wstring& journal : ListFiles(Journals())) {
      const std::string text = ReadFile(Journals() + journal);
      for (size_t at = text.find("\nmoved\t"); at != std::string::npos; at = text.find("\nmoved\t", at + 1))
        ++lines;
    }
    return lines == static_cast<size_t>(moved);
  };
  ASSERT_TRUE(plt::DropHeldAndKilled(dir / L"PathLeap.exe", src.Path(), vol.Path(), src / L"k",
                                     kHeldAfter, false, linesOut));
  for (int i = 0; i < kFiles; ++i)
    EXPECT_TRUE(IsFile(src / name(i)) || IsFile(vol / name(i))) << ToUtf8(name(i));
  EXPECT_EQ(kHeldAfter, moved + static_cast<int>(both.size()));
  EXPECT_FALSE(both.empty());  // the kill came while sources were held
  Restart(L"/F" + src.Path() + L" /T" + vol.Path());
  ASSERT_TRUE(plt::WaitForDrops());
  plt::PressKey(form->Handle(), 'Z');
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_EQ(plt::Undone(L"undo:" + std::to_wstring(moved) + L" / no undo:0"), Status());
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ("k" + std::to_string(i), ReadFile(src / name(i)));
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, ListFiles(vol.Path()));
}

TEST_P(OwnCopyTest, FileDroppedUnderAnotherSpellingMoves) {
  src.Write(L"mixed.txt", "spelled");
  Drop({src / L"MIXED.TXT"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"MIXED.TXT"}), ListFiles(vol.Path()));
  EXPECT_EQ("spelled", ReadFile(vol / L"MIXED.TXT"));
  EXPECT_TRUE(ListFiles(src.Path()).empty());
}

// The system's copy alone, which opens the source by its name.
class SystemCopyTest : public CrossVolumeTest {};
INSTANTIATE_TEST_SUITE_P(, SystemCopyTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return "SystemCopy"; });

// The system's copy refuses what it finds at the name (as it refuses a link it may not make
// without the right to make links): where the name no longer leads to the file opened, that
// is a source replaced, not a failed drop. Both files stay, and the drop goes on.
TEST_P(SystemCopyTest, RefusalOverAReplacedSourceIsNoMove) {
  src.Write(L"a.txt", "mine");
  src.Write(L"b.txt", "b");
  plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"a.txt") != std::wstring::npos; },
                       MoverStep::Copy);
  plt::SendDrop(form->Handle(), {src / L"a.txt", src / L"b.txt"});
  ASSERT_TRUE(hold.WaitReached());
  ASSERT_TRUE(MoveFileExW((src / L"a.txt").c_str(), (src / L"aside.txt").c_str(), 0));
  plt::WriteFileData(src / L"a.txt", "new");
  system_.refuseSource = ERROR_PRIVILEGE_NOT_HELD;
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(2, system_.copies);
  EXPECT_EQ("mine", ReadFile(src / L"aside.txt"));
  EXPECT_EQ("new", ReadFile(src / L"a.txt"));
  EXPECT_EQ((std::vector<std::wstring>{L"b.txt"}), ListFiles(vol.Path()));
  EXPECT_EQ(L"move:1 / no move:1", Status());
}

// Undo across volumes copies back from the file it checked: one replaced at the target's
// name between the check and the copy back stays, as does the file moved there (aside).
TEST_P(CrossVolumeTest, UndoWithTheFileReplacedBeforeTheCopyBack) {
  const std::string old = Data(600 * 1024, 'u');
  src.Write(L"t\\big.bin", old);
  Drop({src / L"t"});
  ASSERT_EQ(L"move:1 / no move:0", Status());
  const std::wstring target = vol / L"t\\big.bin";
  plt::WorkerHold hold([&](const std::wstring& source) { return source == target; }, MoverStep::Copy);
  plt::PressKey(form->Handle(), 'Z');
  ASSERT_TRUE(hold.WaitReached());
  ASSERT_TRUE(MoveFileExW(target.c_str(), (vol / L"t\\aside.bin").c_str(), 0));
  plt::WriteFileData(target, "newer");
  hold.Release();
  ASSERT_TRUE(plt::WaitForDrops());
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(plt::Undone(L"undo:0 / no undo:1"), Status());
  EXPECT_EQ("newer", ReadFile(target));
  EXPECT_EQ(old, ReadFile(vol / L"t\\aside.bin"));
  EXPECT_TRUE(ListFiles(src.Path()).empty());  // no copy back, hidden or not
  EXPECT_NE(std::string::npos, ReadFile(form->RecordPath()).find(ToUtf8(
      L"\nnotundone\t" + target + L"\t" + (src / L"t\\big.bin") + L"\treplaced\t0\t0\r\n")));
}

// Links and the destination reached by other ways, on one volume.
class LinkTest : public plt::FolderFormTest {
 protected:
  bool Link(const std::wstring& link, const std::wstring& target) {
    plt::RunUnix("/bin/ln -s " + plt::UnixPath(target) + " " + plt::UnixPath(link));
    const DWORD a = FileAttributes(link);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
  }
};

TEST_F(LinkTest, LinksInsideADroppedFolderStayAndAreNotWalked) {
  TempDir outside(L"outside");
  outside.Write(L"secret.txt", "secret");
  src.Write(L"proj\\a.txt", "a");
  if (!Link(src / L"proj\\link", outside.Path()) || !Link(src / L"proj\\loop", src / L"proj"))
    GTEST_SKIP() << "no symbolic links here";
  StartOnFolders();
  Drop({src / L"proj"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:1 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"proj\\a.txt"}), ListFiles(dst.Path()));
  EXPECT_EQ("secret", ReadFile(outside / L"secret.txt"));
  EXPECT_TRUE(FileAttributes(src / L"proj\\link") & FILE_ATTRIBUTE_REPARSE_POINT);
  Drop({src / L"proj\\link"});  // dropped itself, a link is not walked either
  EXPECT_EQ("secret", ReadFile(outside / L"secret.txt"));
}

TEST_F(LinkTest, DestinationReachedThroughALinkIsNeverWalked) {
  src.Write(L"a.txt", "a");
  src.Write(L"b\\c.txt", "c");
  src.Write(L"out\\old.txt", "old");
  if (!Link(dst / L"to-out", src / L"out")) GTEST_SKIP() << "no symbolic links here";
  Start(L"/F" + src.Path() + L" /T" + (dst / L"to-out"));
  Drop({plt::TrimLast(src.Path())});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"out\\a.txt", L"out\\b\\c.txt", L"out\\old.txt"}),
            ListFiles(src.Path()));
}

TEST_F(LinkTest, DestinationSpelledOtherwiseIsNeverWalked) {
  src.Write(L"a.txt", "a");
  src.Write(L"Out\\old.txt", "old");
  Start(L"/F" + src.Path() + L" /T" + src.Path() + L"b\\..\\oUT\\");
  src.Write(L"b\\c.txt", "c");
  Drop({plt::TrimLast(src.Path())});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:2 / no move:0", Status());
  EXPECT_EQ((std::vector<std::wstring>{L"Out\\a.txt", L"Out\\b\\c.txt", L"Out\\old.txt"}),
            ListFiles(src.Path()));
}

// The items of one drop are each told apart, their shared parent asked about once: those
// in the destination stay, counted as not moved and named, their siblings outside it move,
// in whatever order they come.
TEST_F(LinkTest, OneDropOfItemsInsideAndOutsideTheDestination) {
  src.Write(L"a.txt", "a");
  src.Write(L"out\\old.txt", "old");
  src.Write(L"out\\sub\\deeper.txt", "deeper");
  src.Write(L"b\\c.txt", "c");
  src.Write(L"z.txt", "z");
  Start(L"/F" + src.Path() + L" /T" + (src / L"out"));
  Drop({src / L"a.txt", src / L"out\\old.txt", src / L"out\\sub", src / L"b", src / L"z.txt"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:3 / no move:2", Status());
  const std::wstring why = uitext::T(uitext::kWhyInside);
  EXPECT_EQ(Status() + L"\n" + why + (src / L"out\\old.txt") + L"\n" + why + (src / L"out\\sub"),
            form->Label1.Hint());
  EXPECT_EQ((std::vector<std::wstring>{L"out\\a.txt", L"out\\b\\c.txt", L"out\\old.txt",
                                       L"out\\sub\\deeper.txt", L"out\\z.txt"}),
            ListFiles(src.Path()));
  const std::string record = ReadFile(form->RecordPath());
  for (const wchar_t* item : {L"out\\old.txt", L"out\\sub"})
    EXPECT_NE(std::string::npos, record.find("\nexists\t" + ToUtf8(src / item) + "\t" +
                                             ToUtf8(src / L"out\\") + "\tinside\t0\r\n"))
        << ToUtf8(item) << "\n" << record;
}

TEST_F(LinkTest, DroppingTheDestinationOrAFolderInItMovesNothing) {
  src.Write(L"out\\old.txt", "old");
  src.Write(L"out\\sub\\deeper.txt", "deeper");
  Start(L"/F" + src.Path() + L" /T" + (src / L"out"));
  // Each is one item not moved, named with why, whatever lies in it.
  const std::wstring why = uitext::T(uitext::kWhyInside);
  Drop({src / L"out"});
  EXPECT_EQ(L"move:0 / no move:1", Status());
  EXPECT_EQ(Status() + L"\n" + why + (src / L"out"), form->Label1.Hint());
  Drop({src / L"out\\sub"});
  EXPECT_TRUE(ui.boxes.empty());
  EXPECT_EQ(L"move:0 / no move:1", Status());
  EXPECT_EQ(Status() + L"\n" + why + (src / L"out\\sub"), form->Label1.Hint());
  EXPECT_EQ((std::vector<std::wstring>{L"out\\old.txt", L"out\\sub\\deeper.txt"}),
            ListFiles(src.Path()));
  // Outside the source too, with or without its backslash: the destination keeps its files
  // where they are.
  TempDir elsewhere(L"elsewhere");
  elsewhere.Write(L"kept.txt", "kept");
  form->Label1.SetCaption(elsewhere.Path());
  for (const std::wstring& item : {plt::TrimLast(elsewhere.Path()), elsewhere.Path()}) {
    Drop({item});
    EXPECT_EQ(L"move:0 / no move:1", Status()) << ToUtf8(item);
    EXPECT_EQ(Status() + L"\n" + why + item, form->Label1.Hint());
    EXPECT_NE(std::string::npos, ReadFile(form->RecordPath())
                                     .find("\nexists\t" + ToUtf8(item) + "\t" +
                                           ToUtf8(elsewhere.Path()) + "\tinside\t0\r\n"))
        << ToUtf8(item);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"kept.txt"}), ListFiles(elsewhere.Path()));
}

// A copy drop (Ctrl held) onto another volume: the same whole-or-nothing copy as a move's,
// with the source left as it was, also on a volume mounted read-only, and a stop midway
// leaving no copy. Its record is a copy drop's.
TEST_P(CrossVolumeTest, CopyDropLeavesTheSourceAndStopsWhole) {
  src.Write(L"ro\\r.txt", "read only here");
  if (!MountReadOnly(src / L"ro")) GTEST_SKIP() << "a read-only bind mount is not allowed here";
  const std::string big = Data(600 * 1024, 'c');
  src.Write(L"w\\big.bin", big);
  SetFileAttributesW((src / L"w\\big.bin").c_str(), FILE_ATTRIBUTE_READONLY);
  WIN32_FILE_ATTRIBUTE_DATA before{}, after{};
  ASSERT_TRUE(GetFileAttributesExW((src / L"w\\big.bin").c_str(), GetFileExInfoStandard, &before));
  IDropTarget* target = form->DropTarget();
  auto copyDrop = [&](const std::wstring& path) {
    plt::FilesObject data({path});
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, target->DragEnter(&data, MK_LBUTTON | MK_CONTROL, {200, 150}, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, target->Drop(&data, MK_CONTROL, {200, 150}, &effect));
  };
  {
    plt::WorkerHold hold([](const std::wstring& source) { return source.find(L"big.bin") != std::wstring::npos; },
                         MoverStep::CopyMidway);
    copyDrop(src / L"w\\big.bin");
    ASSERT_TRUE(hold.WaitReached());
    ASSERT_EQ(1u, ListFiles(vol.Path()).size());
    plt::PressKey(form->Handle(), VK_ESCAPE, false);
    ASSERT_TRUE(plt::WaitForDrops());
  }
  EXPECT_EQ(L"copy:0 / no copy:0 (中止: 残り 1 件)", Status());
  EXPECT_TRUE(ListFiles(vol.Path()).empty());
  copyDrop(src / L"w\\big.bin");
  ASSERT_TRUE(plt::WaitForDrops());
  for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
  EXPECT_EQ(L"copy:1 / no copy:0", Status());
  EXPECT_EQ(big, ReadFile(vol / L"w\\big.bin"));
  EXPECT_EQ(big, ReadFile(src / L"w\\big.bin"));
  ASSERT_TRUE(GetFileAttributesExW((src / L"w\\big.bin").c_str(), GetFileExInfoStandard, &after));
  EXPECT_EQ(before.dwFileAttributes, after.dwFileAttributes);
  EXPECT_EQ(0, CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime));
  EXPECT_EQ(0, CompareFileTime(&before.ftCreationTime, &after.ftCreationTime));
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_READONLY),
            FileAttributes(vol / L"w\\big.bin") & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  // From a volume that cannot be written, a copy still comes: the source is only read.
  copyDrop(src / L"ro");
  ASSERT_TRUE(plt::WaitForDrops());
  for (const auto& box : ui.boxes) ADD_FAILURE() << ToUtf8(box.text);
  EXPECT_EQ(L"copy:1 / no copy:0", Status());
  EXPECT_EQ("read only here", ReadFile(vol / L"ro\\r.txt"));
  EXPECT_EQ("read only here", ReadFile(src / L"ro\\r.txt"));
  const std::string record = ReadFile(form->RecordPath());
  EXPECT_NE(std::string::npos, record.find("\tcopy\r\n"));
  EXPECT_NE(std::string::npos, record.find("\ncopied\t" + ToUtf8(src / L"w\\big.bin") + "\t" +
                                           ToUtf8(vol / L"w\\big.bin") + "\t614400\t"));
}
