#include <gtest/gtest.h>

#include "rules/numtext.h"

using namespace pl;

TEST(NumberText, HexDigitsWithWidthAndCase) {
  EXPECT_EQ("0", HexText<char>(0));
  EXPECT_EQ("3e7", HexText<char>(0x3e7));
  EXPECT_EQ(L"000000ff", HexText<wchar_t>(0xff, 8));
  EXPECT_EQ("8007000E", HexText<char>(0x8007000Eu, 8, HexCase::Upper));
  EXPECT_EQ("ffffffffffffffff", HexText<char>(~0ULL, 20));  // never more digits than the value has room for
}

TEST(NumberText, HexDigitsAreReadInTheirOwnCaseOnly) {
  EXPECT_EQ(10, HexDigitValue('a', HexCase::Lower));
  EXPECT_EQ(15, HexDigitValue(L'F', HexCase::Upper));
  EXPECT_EQ(9, HexDigitValue('9', HexCase::Upper));
  EXPECT_EQ(-1, HexDigitValue('A', HexCase::Lower));
  EXPECT_EQ(-1, HexDigitValue('f', HexCase::Upper));
  EXPECT_EQ(-1, HexDigitValue('g', HexCase::Lower));
  for (unsigned long long v : {0ULL, 1ULL, 0xabcULL, 0x123456789abcdefULL, ~0ULL}) {
    const std::string text = HexText<char>(v);
    unsigned long long back = 0;
    for (char c : text) back = back * 16 + static_cast<unsigned>(HexDigitValue(c, HexCase::Lower));
    EXPECT_EQ(v, back) << text;
  }
}

TEST(NumberText, DecimalRunsReadStrictly) {
  struct Case {
    const wchar_t* text;
    size_t at, count;
    bool ok;
    unsigned long long value;
  };
  const Case cases[] = {
      {L"20270102", 0, 4, true, 2027},
      {L"20270102", 4, 2, true, 1},
      {L"007", 0, 3, true, 7},
      {L"18446744073709551615", 0, 20, true, ~0ULL},
      {L"18446744073709551616", 0, 20, false, 0},
      {L"99999999999999999999", 0, 20, false, 0},
      {L"12a4", 0, 4, false, 0},
      {L"-12", 0, 3, false, 0},
      {L" 12", 0, 3, false, 0},
      {L"12", 0, 0, false, 0},
      {L"12", 1, 2, false, 0},  // runs past the end
      {L"12", 3, 1, false, 0},
  };
  for (const Case& c : cases) {
    unsigned long long value = 12345;
    EXPECT_EQ(c.ok, ReadDecimal(std::wstring(c.text), c.at, c.count, value)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
}
