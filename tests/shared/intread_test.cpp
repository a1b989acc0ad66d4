/*
 * Checks the integer reader and writer against fixed texts, then feeds written numbers back
 * through the reader. The reader's rows sit on both sides of the 32-bit limits.
 */
#include <gtest/gtest.h>

#include "rules/intread.h"

using namespace pl;

TEST(ReadIntegerText, Table) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const int32_t d = 77;
  // Hex rows are bit patterns: $FF00000F is 4278190095, and less 2^32 that is -16777201. Blanks
  // may lead but not follow, so "42 " has no value.
  const Case cases[] = {
      {"0x10", 16},        {"0X10", 16},       {"$10", 16},           {"x10", 16},
      {"$FF00000F", -16777201}, {"-16777201", -16777201}, {"12px", d}, {"abc", d},
      {"", d},             {"-", d},           {"$", d},              {"0x", d},
      {"  42", 42},        {"+7", 7},          {"-0", 0},             {"265", 265},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", d},
      {"$FFFFFFFF", -1},   {"$100000000", d},  {"42 ", d},            {"-$10", -16},
      {"007", 7},          {"99999999999999999999", d},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, ReadIntegerText(c.text, d)) << c.text;
    // No valid text in the table reads as d: the value is missing exactly where d stands.
    const std::optional<int32_t> value = ReadIntegerValue(c.text);
    EXPECT_EQ(c.expected != d, value.has_value()) << c.text;
    if (value) {
      EXPECT_EQ(c.expected, *value) << c.text;
    }
  }
}

// Written as the settings file and the status bar show them; the extremes included.
TEST(DecimalText, Table) {
  EXPECT_EQ("0", DecimalText<char>(0));
  EXPECT_EQ("-16777201", DecimalText<char>(-16777201));
  EXPECT_EQ("2147483647", DecimalText<char>(INT32_MAX));
  EXPECT_EQ("-2147483648", DecimalText<char>(INT32_MIN));
  // The lowest value has no positive counterpart in long long, so this row fails if the magnitude
  // is taken in signed arithmetic.
  EXPECT_EQ("-9223372036854775808", DecimalText<char>(INT64_MIN));
  EXPECT_EQ(L"4294967295", DecimalText<wchar_t>(4294967295LL));
  EXPECT_EQ(L"10", DecimalText<wchar_t>(10));
  // 0 is not among these values, so a failed read can't pass for a match.
  for (int32_t v : {-1000, -1, 7, 99, 12345}) EXPECT_EQ(v, ReadIntegerText(DecimalText<char>(v), 0));
}
