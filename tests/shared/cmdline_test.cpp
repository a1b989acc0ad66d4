/*
 * Runs fixed command lines through the splitter and the switch lookups, under Shift_JIS lead
 * bytes. Find splits its line first, so the FindSwitch rows rest on the splitter's results too.
 */
#include <gtest/gtest.h>

#include "rules/cmdline.h"
#include "rules/pathrules.h"

using namespace pl;

namespace {
const LeadBytes kSjis = LeadBytes::ShiftJis();
std::vector<std::string> Split(const std::string& s) { return SplitCommandLine(s, kSjis); }
int Find(const std::string& letter, const std::string& line) {
  return FindSwitch(letter, Split(line), [](const std::string& a, const std::string& b) { return AsciiSameText(a, b); });
}
}  // namespace

TEST(SplitCommandLine, WordsQuotesAndBlanks) {
  using V = std::vector<std::string>;
  EXPECT_EQ((V{"prog"}), Split("prog"));
  EXPECT_EQ((V{"C:\\Program Files\\p.exe", "/Fa"}), Split("\"C:\\Program Files\\p.exe\" /Fa"));
  EXPECT_EQ((V{"p", "a", "b"}), Split("p \t  a\t\tb  "));
  // Quotes may open in the middle of a word: they join what they enclose to the text before them,
  // so this row and the next give the same word.
  EXPECT_EQ((V{"p", "/TC:\\My Data\\"}), Split("p /T\"C:\\My Data\\\""));
  EXPECT_EQ((V{"p", "/TC:\\My Data\\"}), Split("p \"/TC:\\My Data\\\""));
  EXPECT_EQ((V{"p", "/TC:\\My", "Data\\"}), Split("p /TC:\\My Data\\"));
  // An empty pair of quotes makes no word, so b is argument 2, not 3.
  EXPECT_EQ((V{"p", "a", "b"}), Split("p a \"\" b"));
  EXPECT_EQ((V{"p", "a\\", "b"}), Split("p \"a\\\" b"));  // a backslash escapes nothing
  EXPECT_EQ((V{"p", "open end"}), Split("p \"open end"));
  EXPECT_EQ((V{"p", "x"}), Split("p x\x01"));
  // Word 0 is there even for an empty line, so callers can index it.
  EXPECT_EQ((V{""}), Split(""));
}

TEST(SplitCommandLine, DoubleByteCharacterIsOneStep) {
  // 0x83 0x22 would be a quote if read byte by byte; here it is one character.
  auto words = Split("p \"\x83\x22 x\"");
  ASSERT_EQ(2u, words.size());
  EXPECT_EQ("\x83\x22 x", words[1]);
}

TEST(FindSwitch, Table) {
  EXPECT_EQ(0, Find("F", "p"));
  // Both arguments match T, and the first one wins.
  EXPECT_EQ(1, Find("T", "p -tD:\\a /TC:\\b"));
  EXPECT_EQ(1, Find("F", "p /fC:\\x"));
  EXPECT_EQ(1, Find("F", "p +FC:\\x"));
  EXPECT_EQ(0, Find("F", "p F:\\data"));
  EXPECT_EQ(0, Find("F", "p /"));
  EXPECT_EQ(2, Find("F", "p other /Fast"));
  // A two-letter name finds nothing, even where an argument spells it out.
  EXPECT_EQ(0, Find("FT", "p /FT"));
}

TEST(SwitchValue, Table) {
  auto args = Split("p /Fast /F \"/TC:\\My Data\\\"");
  EXPECT_EQ("ast", SwitchValue(1, args));
  EXPECT_EQ("", SwitchValue(2, args));
  EXPECT_EQ("C:\\My Data\\", SwitchValue(3, args));
  EXPECT_EQ("", SwitchValue(0, args));
  // Numbers outside the list give an empty value, so a caller can pass on FindSwitch's 0
  // unchecked.
  EXPECT_EQ("", SwitchValue(-3, args));
  EXPECT_EQ("", SwitchValue(9, args));
}
