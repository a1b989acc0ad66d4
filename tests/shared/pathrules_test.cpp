/*
 * Checks the ANSI path helpers against fixed paths under Shift_JIS lead bytes, with
 * LeadBytes::None() as the contrast. kSo ends in the backslash's byte value, so code that looked
 * at single bytes would cut the character in half.
 */
#include <gtest/gtest.h>

#include "rules/pathrules.h"

using namespace pl;

namespace {
const LeadBytes kSjis = LeadBytes::ShiftJis();
const std::string kSo = "\x83\x5C";  // katakana "so": its second byte is 0x5C
}  // namespace

TEST(TrailByte, RunOfLeadBytesDecides) {
  EXPECT_TRUE(IsTrailByte("a" + kSo, 2, kSjis));
  EXPECT_FALSE(IsTrailByte("a\\", 1, kSjis));
  // The two 0x83 bytes form one character, which leaves 0x5C as a real backslash.
  EXPECT_FALSE(IsTrailByte("\x83\x83\x5C", 2, kSjis));  // the run has even length
  EXPECT_FALSE(IsTrailByte(kSo, 0, kSjis));
  EXPECT_FALSE(IsTrailByte("a" + kSo, 2, LeadBytes::None()));
}

TEST(LastDelimiterTest, SkipsSecondBytes) {
  EXPECT_EQ(3u, LastDelimiter("\\", "C:\\x" + kSo, kSjis));
  // Without lead bytes the 0x5C at position 6 counts as a separator; with them the search goes
  // back to position 3.
  EXPECT_EQ(6u, LastDelimiter("\\", "C:\\x" + kSo, LeadBytes::None()));
  EXPECT_EQ(0u, LastDelimiter("\\", "abc", kSjis));
  EXPECT_EQ(2u, LastDelimiter("\\:", "C:x", kSjis));
}

struct TrimCase {
  std::string in, trimmed, added;
};

TEST(TrailingDelims, Table) {
  // Trimming takes a drive root down to "C:" and an empty or all-backslash path to nothing; adding
  // then puts back exactly one separator.
  const TrimCase cases[] = {
      {"C:\\data\\\\\\", "C:\\data", "C:\\data\\"},
      {"C:\\", "C:", "C:\\"},
      {"C:", "C:", "C:\\"},
      {"\\", "", "\\"},
      {"\\\\\\", "", "\\"},
      {"", "", "\\"},
      {"\\\\server\\share\\", "\\\\server\\share", "\\\\server\\share\\"},
      {"C:\\" + kSo, "C:\\" + kSo, "C:\\" + kSo + "\\"},
      {"C:\\" + kSo + "\\", "C:\\" + kSo, "C:\\" + kSo + "\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.trimmed, TrimTrailingDelims(c.in, kSjis)) << c.in;
    EXPECT_EQ(c.added, AddTrailingDelim(c.in, kSjis)) << c.in;
  }
}

TEST(PathParts, DriveDirPath) {
  EXPECT_EQ("C:", ExtractFileDrive("C:\\Tools\\PathLeap.exe", kSjis));
  EXPECT_EQ("\\\\server\\share", ExtractFileDrive("\\\\server\\share\\apps\\p.exe", kSjis));
  EXPECT_EQ("\\\\server\\share", ExtractFileDrive("\\\\server\\share", kSjis));
  EXPECT_EQ("", ExtractFileDrive("relative\\x", kSjis));
  EXPECT_EQ("C:\\Tools", ExtractFileDir("C:\\Tools\\PathLeap.exe", kSjis));
  // The backslash after a drive stays, because "C:" alone means the current folder of that drive.
  EXPECT_EQ("C:\\", ExtractFileDir("C:\\PathLeap.exe", kSjis));
  EXPECT_EQ("\\\\server\\share", ExtractFileDir("\\\\server\\share\\PathLeap.exe", kSjis));
  EXPECT_EQ("C:\\a\\", ExtractFilePath("C:\\a\\b.txt", kSjis));
  EXPECT_EQ("C:", ExtractFilePath("C:b.txt", kSjis));
  EXPECT_EQ("C:\\" + kSo + "\\", ExtractFilePath("C:\\" + kSo + "\\b.txt", kSjis));
}

TEST(PathParts, ChangeFileExt) {
  EXPECT_EQ("C:\\Tools\\PathLeap.ini", ChangeFileExt("C:\\Tools\\PathLeap.exe", ".ini", kSjis));
  // The last delimiter here is a backslash, not the dot in "a.b", so the extension is appended.
  EXPECT_EQ("C:\\a.b\\prog.ini", ChangeFileExt("C:\\a.b\\prog", ".ini", kSjis));
  EXPECT_EQ("C:\\x.y.ini", ChangeFileExt("C:\\x.y.exe", ".ini", kSjis));
}

TEST(LinkName, Table) {
  EXPECT_EQ("Out", LinkNameFor("D:\\Work\\Out\\", kSjis));
  // Trimmed to "C:", the path has no backslash left, so the name starts at 0 and comes out as
  // "C:", which is replaced by "root".
  EXPECT_EQ("root", LinkNameFor("C:\\", kSjis));
  // The last backslash of the trimmed path is at position 9 and the destination has 15 bytes, so
  // the name is 15 - 9 - 1 = 5 bytes from offset 9. The 1 stands for the closing separator, which
  // each destination in this table has.
  EXPECT_EQ("share", LinkNameFor("\\\\server\\share\\", kSjis));
  EXPECT_EQ("x" + kSo, LinkNameFor("C:\\a\\x" + kSo + "\\", kSjis));
  EXPECT_EQ("out", LinkNameFor("out\\", kSjis));
}

TEST(FinalPeriod, ByLastCharacterFirstByte) {
  EXPECT_EQ("abc.", WithFinalPeriod("abc", kSjis));
  EXPECT_EQ("I/O (5)", WithFinalPeriod("I/O (5)", kSjis));  // ')' < '.'
  EXPECT_EQ("x.", WithFinalPeriod("x.", kSjis));          // '.' is not greater than '.'
  // The last byte is a second byte, so the lead byte 0x83 is compared, as unsigned; as a signed
  // char it would be below '.'.
  EXPECT_EQ("\x83\x5C.", WithFinalPeriod("\x83\x5C", kSjis));
  EXPECT_EQ("", WithFinalPeriod("", kSjis));
}
