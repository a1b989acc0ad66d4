#include <gtest/gtest.h>

#include "platform/fs/identity.h"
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
