#include <gtest/gtest.h>

#include "rules/intread.h"

using namespace pl;

TEST(ReadIntegerText, Table) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  const int32_t d = 77;
  const Case cases[] = {
      {"0x10", 16},        {"0X10", 16},       {"$10", 16},           {"x10", 16},
      {"$FF00000F", -16777201}, {"-16777201", -16777201}, {"12px", d}, {"abc", d},
      {"", d},             {"-", d},           {"$", d},              {"0x", d},
      {"  42", 42},        {"+7", 7},          {"-0", 0},             {"265", 265},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", d},
      {"$FFFFFFFF", -1},   {"$100000000", d},  {"42 ", d},            {"-$10", -16},
      {"007", 7},          {"99999999999999999999", d},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, ReadIntegerText(c.text, d)) << c.text;
}
