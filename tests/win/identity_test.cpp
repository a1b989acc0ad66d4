#include <gtest/gtest.h>

#include <thread>

#include "platform/fs/identity.h"
#include "platform/handles.h"
#include "testbed.h"

using namespace pl;
using namespace plt;

// One folder however it is spelled; another folder, or the same number with another upper
// half, is another entry.
TEST(IdentityTest, AFolderIsTheSameEntryInEverySpelling) {
  TempDir dir;
  dir.MakeDir(L"Photos");
  dir.MakeDir(L"other");
  FileIdentity plain, slashed, upper, other;
  ASSERT_TRUE(GetEntryIdentity(dir / L"Photos", plain));
  ASSERT_TRUE(GetEntryIdentity(dir / L"Photos\\", slashed));
  ASSERT_TRUE(GetEntryIdentity(dir / L"PHOTOS", upper));
  ASSERT_TRUE(GetEntryIdentity(dir / L"other", other));
  EXPECT_TRUE(plain.id.Known());
  EXPECT_TRUE(SameEntry(plain, slashed));
  EXPECT_TRUE(SameEntry(plain, upper));
  EXPECT_FALSE(SameEntry(plain, other));
  EXPECT_TRUE(IsEntry(dir / L"photos\\", plain));
  EXPECT_FALSE(IsEntry(dir / L"other", plain));
  EXPECT_FALSE(IsEntry(dir / L"gone", plain));

  FileIdentity wider = plain;
  wider.id.high = 1;  // a 128-bit number that agrees in its lower half
  EXPECT_NE(plain.id, wider.id);
  EXPECT_FALSE(SameEntry(plain, wider));
  EXPECT_FALSE(IsEntry(dir / L"Photos", wider));
  EXPECT_FALSE((FileNumber{}.Known()));
  EXPECT_TRUE((FileNumber{0, 1}.Known()));
}

// A file keeps its number through a rename on its volume; what it holds is in its stamp.
TEST(IdentityTest, AFileKeepsItsNumberThroughARename) {
  TempDir dir;
  dir.Write(L"a.txt", "12345");
  FileIdentity before, after, byFolder;
  ASSERT_TRUE(GetFileIdentity(dir / L"a.txt", before));
  ASSERT_TRUE(MoveFileW((dir / L"a.txt").c_str(), (dir / L"b.txt").c_str()));
  ASSERT_TRUE(GetFileIdentity(dir / L"b.txt", after));
  EXPECT_EQ(before.id, after.id);
  EXPECT_EQ(5u, after.stamp.size);
  EXPECT_TRUE(before.stamp == after.stamp);
  EXPECT_FALSE(after.attributes & FILE_ATTRIBUTE_DIRECTORY);
  // The entry's own identity, asked with its volume, names the same file.
  ASSERT_TRUE(GetEntryIdentity(dir / L"b.txt", byFolder));
  EXPECT_EQ(after.id, byFolder.id);
  EXPECT_TRUE(after.stamp == byFolder.stamp);
}

// What tells a file apart from every other: not 0, not the all-ones of a 64-bit call on a
// volume whose numbers are wider, nor its 128-bit form.
TEST(IdentityTest, OnlyANumberOtherThanZeroOrAllOnesIsUnique) {
  EXPECT_FALSE((FileNumber{0, 0}.Unique()));
  EXPECT_FALSE((FileNumber{~0ull, 0}.Unique()));
  EXPECT_FALSE((FileNumber{~0ull, ~0ull}.Unique()));
  EXPECT_TRUE((FileNumber{~0ull, 1}.Unique()));
  EXPECT_TRUE((FileNumber{0, 1}.Unique()));
  EXPECT_TRUE((FileNumber{1, 0}.Unique()));
  EXPECT_TRUE((FileNumber{~0ull - 1, 0}.Unique()));
  const BYTE wide[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                         0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  const FileNumber n = Number128(wide);
  EXPECT_EQ(0xFEDCBA9876543210ull, n.low);
  EXPECT_EQ(0xEFCDAB8967452301ull, n.high);
  EXPECT_EQ((FileNumber{5, 0}), Number64(5));
}

// A file's number is asked in 128 bits where the system has them; the lower half is the file
// index the 64-bit calls give, and a system without the wide class gives the same number.
TEST(IdentityTest, FileNumbersAreAskedInTheirWidestForm) {
  TempDir dir;
  dir.Write(L"a.txt", "12345");
  FileHandle h(CreateFileW((dir / L"a.txt").c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(h);
  BY_HANDLE_FILE_INFORMATION info;
  ASSERT_TRUE(GetFileInformationByHandle(h.get(), &info));
  const ULONGLONG index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  struct {
    ULONGLONG volume;
    BYTE id[16];
  } byWin32{};  // FILE_ID_INFO, by the documented call's FileIdInfo class
  ASSERT_TRUE(GetFileInformationByHandleEx(h.get(), static_cast<FILE_INFO_BY_HANDLE_CLASS>(18),
                                           &byWin32, sizeof byWin32));
  FileNumber wide, narrow, byPath;
  ASSERT_TRUE(FileIndexOf(h.get(), wide));
  EXPECT_EQ(Number128(byWin32.id), wide);
  EXPECT_EQ(index, wide.low);
  EXPECT_TRUE(wide.Unique());
  No128BitNumbersForTesting(true);
  const bool narrowRead = FileIndexOf(h.get(), narrow);
  No128BitNumbersForTesting(false);
  ASSERT_TRUE(narrowRead);
  EXPECT_EQ((FileNumber{index, 0}), narrow);
  ASSERT_TRUE(GetFileNumber(dir / L"a.txt", byPath));
  EXPECT_EQ(wide, byPath);
  FileIdentity entry, file;
  ASSERT_TRUE(GetEntryIdentity(dir / L"a.txt", entry));
  ASSERT_TRUE(GetFileIdentity(dir / L"a.txt", file));
  EXPECT_EQ(wide, entry.id);
  EXPECT_EQ(wide, file.id);
  EXPECT_TRUE(IsEntry(dir / L"a.txt", entry));
  // Both ways give the creation time.
  EXPECT_EQ((static_cast<ULONGLONG>(info.ftCreationTime.dwHighDateTime) << 32) |
                info.ftCreationTime.dwLowDateTime,
            file.created);
  EXPECT_EQ(file.created, entry.created);
  EXPECT_NE(0u, file.created);
}

// On a volume without unique numbers every entry has the same one: entries are then told
// apart by their final paths, so another folder is never taken for the destination.
TEST(IdentityTest, WithoutUniqueNumbersEntriesAreToldApartByTheirPaths) {
  TempDir dir;
  dir.MakeDir(L"Photos");
  dir.MakeDir(L"other");
  NoUniqueNumbersForTesting(true);
  FileIdentity photos, other;
  const bool read = GetEntryIdentity(dir / L"Photos", photos) && GetEntryIdentity(dir / L"other", other);
  const bool sameSpelled = IsEntry(dir / L"PHOTOS\\", photos);
  const bool otherTaken = IsEntry(dir / L"other", photos);
  FileNumber number;
  const bool numbered = GetFileNumber(dir / L"other", number);
  NoUniqueNumbersForTesting(false);
  ASSERT_TRUE(read);
  EXPECT_FALSE(photos.id.Unique());
  EXPECT_EQ(photos.id, other.id);
  EXPECT_FALSE(photos.finalPath.empty());
  EXPECT_FALSE(SameEntry(photos, other));
  EXPECT_TRUE(sameSpelled);
  EXPECT_FALSE(otherTaken);
  ASSERT_TRUE(numbered);
  EXPECT_FALSE(number.Unique());
}

// Whether a rename keeps a file's number, and whether the 64-bit calls give it whole, is the
// volume's file system's: Wine's volume says NTFS; the test bed can give it the FAT rule.
TEST(IdentityTest, VolumeRulesFollowTheFileSystem) {
  TempDir dir;
  wchar_t volume[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
  ASSERT_TRUE(GetVolumePathNameW(dir.Path().c_str(), volume, MAX_PATH + 1));
  ASSERT_TRUE(GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1));
  const std::wstring fs = name;
  const bool fat = fs == L"FAT" || fs == L"FAT32" || fs == L"exFAT";
  const VolumeRules rules = GetVolumeRules(dir.Path());
  EXPECT_EQ(!fat, rules.movesKeepNumbers);
  EXPECT_EQ(fat || fs == L"NTFS", rules.numbersFit64);
  MovesChangeNumbersForTesting(true);
  const VolumeRules fatRule = GetVolumeRules(dir.Path());
  MovesChangeNumbersForTesting(false);
  EXPECT_FALSE(fatRule.movesKeepNumbers);
  EXPECT_EQ(rules.numbersFit64, fatRule.numbersFit64);
  // Not asked: the rules of a volume of wide numbers that moves keep.
  const VolumeRules unknown = GetVolumeRules(dir / L"gone\\");
  EXPECT_TRUE(unknown.movesKeepNumbers);
  EXPECT_FALSE(unknown.numbersFit64);
}

// A job on a volume whose numbers fit 64 bits asks them by the 64-bit calls alone, on its own
// thread and only while its scope lasts; they are the same numbers.
TEST(IdentityTest, NarrowNumbersAreTheSameNumbersAskedMoreCheaply) {
  TempDir dir;
  dir.Write(L"a.txt", "a");
  FileNumber wide, narrow;
  ASSERT_TRUE(GetFileNumber(dir / L"a.txt", wide));
  EXPECT_FALSE(NarrowNumbers());
  {
    NarrowNumbersScope scope(true);
    EXPECT_TRUE(NarrowNumbers());
    {
      NarrowNumbersScope inner(false);
      EXPECT_FALSE(NarrowNumbers());
    }
    EXPECT_TRUE(NarrowNumbers());
    ASSERT_TRUE(GetFileNumber(dir / L"a.txt", narrow));
    bool elsewhere = true;
    std::thread([&] { elsewhere = NarrowNumbers(); }).join();
    EXPECT_FALSE(elsewhere);
  }
  EXPECT_FALSE(NarrowNumbers());
  EXPECT_EQ(wide, narrow);
}
