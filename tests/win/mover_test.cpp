// The tree mover on real temporary trees.
#include <algorithm>

#include "platform/errors.h"
#include "platform/text.h"
#include "testbed.h"
#include "platform/fs/identity.h"
#include "platform/fs/listing.h"

using namespace pl;
using plt::IsDir;
using plt::IsFile;
using plt::ListFiles;
using plt::ReadFile;
using plt::TempDir;

// The counts checked below are totals for a whole test, not for one call, so they hold only if
// MovedCount and SkippedCount are zero when a test starts.
class MoverTest : public plt::StartedFormTest {};

// MoveOneFile takes a base folder and the path below it, and puts the file at that same path below
// the destination. True means moved; LastTargetDir then holds the target's folder with its closing
// backslash.
TEST_F(MoverTest, MovesToTheSameRelativePlaceCreatingFolders) {
  src.Write(L"a\\b\\c.txt", "content");
  EXPECT_TRUE(form->MoveOneFile(src.Path(), L"a\\b\\c.txt"));
  EXPECT_EQ("content", ReadFile(dst / L"a\\b\\c.txt"));
  EXPECT_FALSE(IsFile(src / L"a\\b\\c.txt"));
  EXPECT_EQ(1, MovedCount);
  EXPECT_EQ(0, SkippedCount);
  EXPECT_EQ(dst / L"a\\b\\", LastTargetDir);
}

// An occupied target is no error: the call returns false, adds to SkippedCount and leaves both
// files as they were. LastTargetDir is set by a skip too.
TEST_F(MoverTest, ExistingTargetIsSkippedAndKept) {
  src.Write(L"x.txt", "new");
  dst.Write(L"sub\\x.txt", "old");
  src.Write(L"sub\\x.txt", "new");
  EXPECT_FALSE(form->MoveOneFile(src.Path(), L"sub\\x.txt"));
  EXPECT_EQ("old", ReadFile(dst / L"sub\\x.txt"));
  EXPECT_EQ("new", ReadFile(src / L"sub\\x.txt"));
  EXPECT_EQ(1, SkippedCount);
  EXPECT_EQ(0, MovedCount);
  EXPECT_EQ(dst / L"sub\\", LastTargetDir);
  // The destination-side folder is made even for a skipped file.
  src.Write(L"deep\\er\\y.txt", "y");
  dst.Write(L"deep\\er\\y.txt", "other");
  RemoveDirectoryW((dst / L"none").c_str());
  EXPECT_FALSE(form->MoveOneFile(src.Path(), L"deep\\er\\y.txt"));
  EXPECT_EQ("other", ReadFile(dst / L"deep\\er\\y.txt"));
}

// The first argument is the base that relative paths are counted from, the second the folder to
// walk, so files of src\t land in dst\t and not in dst itself. Of the three files one is blocked,
// which gives 2 moved and 1 skipped.
TEST_F(MoverTest, TreeWalkMovesFilesAndLeavesFolders) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\b\\c.txt", "c");
  src.Write(L"t\\b\\d\\e.txt", "e");
  src.MakeDir(L"t\\empty");
  dst.Write(L"t\\b\\c.txt", "kept");
  form->MoveTree(src.Path(), src / L"t\\");
  // c.txt is listed here because it stood in the destination before the walk; its content, checked
  // next, tells kept from overwritten.
  EXPECT_EQ((std::vector<std::wstring>{L"t\\a.txt", L"t\\b\\c.txt", L"t\\b\\d\\e.txt"}),
            ListFiles(dst.Path()));
  EXPECT_EQ("kept", ReadFile(dst / L"t\\b\\c.txt"));
  EXPECT_EQ((std::vector<std::wstring>{L"t\\b\\c.txt"}), ListFiles(src.Path()));
  EXPECT_TRUE(IsDir(src / L"t\\b\\d"));    // folders stay
  EXPECT_FALSE(IsDir(dst / L"t\\empty"));  // and get no empty counterpart
  EXPECT_EQ(2, MovedCount);
  EXPECT_EQ(1, SkippedCount);
  // One skip in the walk is enough to turn the form to the label's colour with its low 24 bits
  // inverted.
  EXPECT_EQ(static_cast<TColor>(form->Label1.Color() ^ 0x00FFFFFF), form->Color());
}

// A leading dot keeps a file from moving and a folder from being entered: x has an ordinary name
// but stays, because .git above it is not walked.
TEST_F(MoverTest, DotNamesInsideAWalkAreLeftAlone) {
  src.Write(L"t\\.cfg", "dot");
  src.Write(L"t\\.git\\x", "x");
  src.Write(L"t\\plain", "p");
  form->MoveTree(src.Path(), src / L"t\\");
  EXPECT_EQ((std::vector<std::wstring>{L"t\\plain"}), ListFiles(dst.Path()));
  EXPECT_EQ(1, MovedCount);
}

// Attributes count differently by kind: hidden or system stops the walk at a folder, read-only
// does not, and a hidden file moves like any other.
TEST_F(MoverTest, HiddenAndSystemFoldersAreNotWalkedHiddenFilesMove) {
  src.Write(L"t\\hid\\in.txt", "h");
  src.Write(L"t\\sys\\in.txt", "s");
  src.Write(L"t\\ro\\in.txt", "r");
  src.Write(L"t\\secret.txt", "f");
  SetFileAttributesW((src / L"t\\hid").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesW((src / L"t\\sys").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesW((src / L"t\\ro").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesW((src / L"t\\secret.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // The attribute is read back because a file system may not keep it. The folder would then be an
  // ordinary one, its file would move, and the checks below would fail for a reason outside the
  // mover.
  if (!(GetFileAttributesW((src / L"t\\hid").c_str()) & FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  form->MoveTree(src.Path(), src / L"t\\");
  EXPECT_EQ((std::vector<std::wstring>{L"t\\ro\\in.txt", L"t\\secret.txt"}), ListFiles(dst.Path()));
  EXPECT_TRUE(IsFile(src / L"t\\hid\\in.txt"));
  EXPECT_TRUE(IsFile(src / L"t\\sys\\in.txt"));
}

// A folder in the way of a file is a skip: the walk goes on, the file stays, the notice
// shows.
TEST_F(MoverTest, FolderInTheWayIsASkipAndTheWalkGoesOn) {
  src.Write(L"t\\a.txt", "a");
  src.Write(L"t\\b\\c.txt", "c");
  src.Write(L"t\\d.txt", "d");
  dst.MakeDir(L"t\\a.txt");
  form->MoveTree(src.Path(), src / L"t\\");
  EXPECT_EQ("c", ReadFile(dst / L"t\\b\\c.txt"));
  EXPECT_EQ("d", ReadFile(dst / L"t\\d.txt"));
  EXPECT_EQ("a", ReadFile(src / L"t\\a.txt"));
  EXPECT_TRUE(IsDir(dst / L"t\\a.txt"));
  EXPECT_EQ(2, MovedCount);
  EXPECT_EQ(1, SkippedCount);
  EXPECT_EQ(form->Label1.Color() ^ kColorComplementMask, form->Color());
}

// Folders keep their files' names while their sub-folders are walked, up to a budget; a
// folder whose long names do not fit lists its files again. Every file moves either way.
TEST_F(MoverTest, FoldersWithManyLongNamesAboveSubFoldersMoveWhole) {
  // Each folder holds 200 names of 204 characters, 40,800 in all, and both have a sub-folder below
  // them, so the two lists compete for the budget during one walk. Counting from 1000 keeps each
  // suffix at four digits and the names equally long.
  const std::wstring longName(200, L'n');
  std::vector<std::wstring> expected;
  for (const wchar_t* folder : {L"t\\", L"t\\u\\"}) {
    for (int i = 0; i < 200; ++i) {
      const std::wstring relative = folder + longName + std::to_wstring(1000 + i);
      src.Write(relative, "x");
      expected.push_back(relative);
    }
  }
  src.Write(L"t\\u\\v\\leaf.txt", "leaf");
  expected.push_back(L"t\\u\\v\\leaf.txt");
  std::sort(expected.begin(), expected.end());

  form->MoveTree(src.Path(), src / L"t\\");
  std::vector<std::wstring> moved = ListFiles(dst.Path());
  std::sort(moved.begin(), moved.end());
  EXPECT_EQ(expected, moved);
  EXPECT_TRUE(ListFiles(src.Path()).empty());
  EXPECT_EQ("leaf", ReadFile(dst / L"t\\u\\v\\leaf.txt"));
  // Twice 200 long names and the one leaf; a file listed again must not be counted twice.
  EXPECT_EQ(401, MovedCount);
  EXPECT_EQ(0, SkippedCount);
}

// Missing target folders are made at any depth below the destination; a file standing
// where a folder must be is a refused move, and the source stays.
TEST_F(MoverTest, TargetFoldersAreMadeAtAnyDepthAndAFileInTheWayRefuses) {
  src.Write(L"a\\b\\c\\d\\deep.txt", "deep");
  EXPECT_TRUE(form->MoveOneFile(src.Path(), L"a\\b\\c\\d\\deep.txt"));
  EXPECT_EQ("deep", ReadFile(dst / L"a\\b\\c\\d\\deep.txt"));

  src.Write(L"x\\y\\z.txt", "z");
  dst.Write(L"x", "a file, not a folder");
  // A refusal raises, while false is kept for a skip. Neither count changes, so MovedCount is
  // still 1 from the first file.
  EXPECT_THROW(form->MoveOneFile(src.Path(), L"x\\y\\z.txt"), EInOutError);
  EXPECT_EQ("z", ReadFile(src / L"x\\y\\z.txt"));
  EXPECT_EQ("a file, not a folder", ReadFile(dst / L"x"));
  EXPECT_EQ(1, MovedCount);
  EXPECT_EQ(0, SkippedCount);
}

// Caught by hand rather than with EXPECT_THROW, so that the code and its text can be read. Code 2
// is the system's "file not found".
TEST_F(MoverTest, MissingSourceIsNotFound) {
  try {
    form->MoveOneFile(src.Path(), L"gone.txt");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(2, e.ErrorCode);
    EXPECT_EQ(L"ファイルが見つかりません", e.Message());
  }
}

// The notice is worked out from the label's colour, not from the form's present one; otherwise a
// second notice would flip the colour back. A system colour is not resolved first: the mask goes
// onto the constant itself and leaves its top byte alone, so clBtnFace, 0xFF00000F, becomes
// 0xFFFFFFF0.
TEST_F(MoverTest, NoticeColourIsTheComplement) {
  struct Case {
    TColor label, notice;
  } cases[] = {{0x00112233, 0x00EEDDCC},
               {0x00000000, 0x00FFFFFF},
               {clBtnFace, static_cast<TColor>(0xFFFFFFF0)}};
  for (const auto& c : cases) {
    form->Label1.SetColor(c.label);
    form->FormColorNotice();
    EXPECT_EQ(c.notice, form->Color());
    form->FormColorNotice();  // repeated notices give the same colour
    EXPECT_EQ(c.notice, form->Color());
  }
}

// The target folder is made once for the files of a folder; one that disappears between
// two files is made again.
TEST_F(MoverTest, TargetFolderRemovedBetweenTwoFilesIsMadeAgain) {
  src.Write(L"a\\1.txt", "1");
  src.Write(L"a\\2.txt", "2");
  ASSERT_TRUE(form->MoveOneFile(src.Path(), L"a\\1.txt"));
  // The moved file has to leave the folder first, since RemoveDirectoryW removes only empty
  // folders.
  ASSERT_TRUE(MoveFileW((dst / L"a\\1.txt").c_str(), (dst / L"1.txt").c_str()));
  ASSERT_TRUE(RemoveDirectoryW((dst / L"a").c_str()));
  EXPECT_TRUE(form->MoveOneFile(src.Path(), L"a\\2.txt"));
  EXPECT_EQ("2", ReadFile(dst / L"a\\2.txt"));
}

// A folder lists the same whichever way the volume allows: each entry's name, kind, size,
// last write and id, as asking the entry itself gives them, over more than one batch.
TEST(DirListingTest, BothWaysListEachEntryAsItIs) {
  TempDir dir(L"list");
  const std::string long_name(200, 'n');
  // Names of 100 to 199 letters take more than 200,000 bytes of UTF-16 together, which is what
  // calls for several batches. The number keeps names apart, and sizes from 0 to 699 bytes show up
  // an entry paired with another's size.
  for (int i = 0; i < 700; ++i)
    dir.Write(FromUtf8(long_name.substr(0, 100 + i % 100) + std::to_string(i) + ".txt"),
              std::string(static_cast<size_t>(i), 'x'));
  dir.Write(L"日本語の名前.txt", "jp");
  dir.MakeDir(L"sub");
  ASSERT_TRUE(SetFileAttributesW((dir / L"sub").c_str(), FILE_ATTRIBUTE_HIDDEN));
  // The switch outlives the listing, so it is set before the DirListing is made and put back
  // before returning; otherwise later listings would inherit it.
  auto list = [&](bool shortNames) {
    ListWithShortNamesForTesting(shortNames);
    std::vector<DirEntry> entries;
    DirListing listing(dir.Path());
    DirEntry e;
    while (listing.Next(e))
      if (e.name != L"." && e.name != L"..") entries.push_back(e);
    ListWithShortNamesForTesting(false);
    EXPECT_EQ(0u, listing.Error());
    // Sorted by name so that one index means the same entry in both lists, whatever order each way
    // delivers.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
  };
  const std::vector<DirEntry> plain = list(false), withShortNames = list(true);
  // The 700 numbered files, the Japanese name and sub.
  ASSERT_EQ(702u, plain.size());
  ASSERT_EQ(plain.size(), withShortNames.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    const DirEntry &a = plain[i], &b = withShortNames[i];
    SCOPED_TRACE(ToUtf8(a.name));
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_TRUE(a.stamp == b.stamp);
    EXPECT_EQ(a.id, b.id);
    FileIdentity own;
    ASSERT_TRUE(GetFileIdentity(dir / a.name, own));
    EXPECT_EQ(own.id, a.id);
    EXPECT_EQ(own.attributes, a.attributes);
    // For a folder, the two listings must agree on the stamp, but it is not held against what the
    // folder itself reports.
    if (!a.IsFolder()) {
      EXPECT_TRUE(own.stamp == a.stamp);
    }
  }
  const auto sub = std::find_if(plain.begin(), plain.end(), [](const DirEntry& e) { return e.name == L"sub"; });
  ASSERT_NE(plain.end(), sub);
  EXPECT_TRUE(sub->IsFolder() && sub->IsHiddenOrSystem());
}

// The listing takes the first way the volume knows: a class the system answers it does not
// know (as Wine does for the 128-bit one) is passed for the next, and the walk's hint keeps
// its other folders from asking again. Each way gives every entry's id as the entry itself
// gives it, and its creation time.
TEST(DirListingTest, EachWayTheVolumeKnowsGivesTheSameEntries) {
  TempDir dir(L"ways");
  for (int i = 0; i < 5; ++i) dir.Write(L"f" + std::to_wstring(i) + L".txt", std::string(i, 'x'));
  dir.MakeDir(L"sub");
  std::vector<std::vector<DirEntry>> lists;
  for (const ListingWay start : {ListingWay::Wide, ListingWay::Full, ListingWay::WithShortNames}) {
    SCOPED_TRACE(static_cast<int>(start));
    ListingStartsAtForTesting(start);
    ListingHint hint;
    std::vector<DirEntry> entries;
    ListingWay way;
    DWORD error;
    {
      DirListing listing(dir.Path(), &hint);
      DirEntry e;
      while (listing.Next(e))
        if (e.name != L"." && e.name != L"..") entries.push_back(e);
      way = listing.Way();
      error = listing.Error();
    }
    DirListing again(dir.Path(), &hint);
    const ListingWay second = again.Way();
    ListingStartsAtForTesting(ListingWay::Wide);
    EXPECT_EQ(0u, error);
    // Never a way before the first one known; the hint carries the way taken.
    EXPECT_GE(static_cast<int>(way), static_cast<int>(start));
    if (start != ListingWay::Wide) {
      EXPECT_EQ(start, way);
    }
    EXPECT_EQ(way, hint.way);
    EXPECT_EQ(way, second);
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    ASSERT_EQ(6u, entries.size());
    for (const DirEntry& e : entries) {
      FileIdentity own;
      ASSERT_TRUE(GetFileIdentity(dir / e.name, own)) << ToUtf8(e.name);
      EXPECT_EQ(own.id, e.id) << ToUtf8(e.name);
      EXPECT_EQ(own.created, e.created) << ToUtf8(e.name);
      EXPECT_TRUE(e.id.Unique());
    }
    lists.push_back(entries);
  }
  // A system that knows the wide class gives it where its volume does.
  const bool systemKnowsWide = [&] {
    LONGLONG probe[1024];
    const auto kFileIdExtdDirectoryInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(19);
    FileHandle h(CreateFileW(dir.Path().c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h && GetFileInformationByHandleEx(h.get(), kFileIdExtdDirectoryInfo, probe, sizeof probe);
  }();
  ListingHint hint;
  DirListing first(dir.Path(), &hint);
  EXPECT_EQ(systemKnowsWide ? ListingWay::Wide : ListingWay::Full, first.Way());
  // A job whose numbers fit 64 bits lists by the 64-bit class from the start.
  NarrowNumbersScope narrow(true);
  ListingHint fresh;
  DirListing narrowed(dir.Path(), &fresh);
  EXPECT_EQ(ListingWay::Full, narrowed.Way());
}
