// Bounded random-input loops over the pure helpers, run under ASan and UBSan.
// PL_FUZZ_SECONDS sets the time per target (default 3).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "rules/cmdline.h"
#include "rules/intread.h"
#include "rules/pathrules.h"

using namespace pl;

namespace {

// Unset, empty, unreadable, zero and negative settings end up as 3 seconds; atof gives 0 for text
// without a number, which the v > 0 test catches.
double Seconds() {
  const char* s = std::getenv("PL_FUZZ_SECONDS");
  double v = s && *s ? std::atof(s) : 3.0;
  return v > 0 ? v : 3.0;
}

// The fixed seed gives the same sequence of inputs on each run; machine speed and the time limit
// decide how far it gets. A failed ASSERT in body returns from that one round, and the loop goes
// on.
template <class F>
void RunFor(F body) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds());
  std::mt19937 rng(12345);
  long rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    body(rng);
    ++rounds;
  }
  EXPECT_GT(rounds, 0);
}

// Bytes biased towards the interesting ones: separators, quotes, blanks, lead bytes.
std::string RandomBytes(std::mt19937& rng, std::size_t maxLen) {
  static const unsigned char alphabet[] = {'\\', '"', ' ', '\t', ':', '.', 'a', 'Z', '/', '-',
                                           '+', 'F', 'T', '0', 'x', '$', 0x83, 0x5C, 0x81, 0xE0,
                                           0xFC, 0x9F, 0x01, 0x00, 0x7F, 0xFF, 0x40};
  std::size_t n = rng() % (maxLen + 1);
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    // One byte in four comes from the full range, the others from the alphabet, where the
    // backslash stands twice ('\\' and 0x5C) and so comes up twice as often.
    if (rng() % 4 == 0)
      s.push_back(static_cast<char>(rng() % 256));
    else
      s.push_back(static_cast<char>(alphabet[rng() % sizeof alphabet]));
  }
  return s;
}

}  // namespace

TEST(Fuzz, PathHelpersKeepTheirPromises) {
  const LeadBytes lbs[] = {LeadBytes::ShiftJis(), LeadBytes::None()};
  RunFor([&](std::mt19937& rng) {
    std::string p = RandomBytes(rng, 40);
    for (const auto& lb : lbs) {
      std::string t = TrimTrailingDelims(p, lb);
      ASSERT_LE(t.size(), p.size());
      ASSERT_EQ(0, p.compare(0, t.size(), t));
      // t may still end in a 0x5C byte, provided it is the second byte of a character.
      ASSERT_TRUE(t.empty() || LastDelimiter("\\", t, lb) != t.size());
      ASSERT_EQ(t, TrimTrailingDelims(t, lb));
      std::string a = AddTrailingDelim(p, lb);
      ASSERT_EQ('\\', a.back());
      ASSERT_EQ(t, a.substr(0, a.size() - 1));  // exactly one separator added
      // A text ending in an unpaired lead byte turns the added 0x5C into its second byte;
      // no real path ends that way. Every other text ends in a real separator.
      if (!IsTrailByte(a, a.size() - 1, lb)) {
        ASSERT_EQ(a.size(), LastDelimiter("\\", a, lb));
        ASSERT_EQ(a, AddTrailingDelim(a, lb));
      }
      std::string drive = ExtractFileDrive(p, lb);
      ASSERT_EQ(0, p.compare(0, drive.size(), drive));
      std::string dir = ExtractFilePath(p, lb);
      ASSERT_EQ(0, p.compare(0, dir.size(), dir));
      std::string name = LinkNameFor(a, lb);
      // The 4 is for "root": "C:\" has three bytes, yet its link name has four.
      ASSERT_LE(name.size(), std::max<std::size_t>(a.size(), 4));
      // The result is dropped; the call is here so that the sanitizers watch its indexing.
      WithFinalPeriod(p, lb);
    }
  });
}

TEST(Fuzz, CommandLineSplitter) {
  const LeadBytes lb = LeadBytes::ShiftJis();
  RunFor([&](std::mt19937& rng) {
    std::string line = RandomBytes(rng, 60);
    auto words = SplitCommandLine(line, lb);
    ASSERT_GE(words.size(), 1u);
    for (std::size_t i = 1; i < words.size(); ++i) {
      // Word 0 is left out of this loop because it may be empty, as it is for an empty line.
      ASSERT_FALSE(words[i].empty());
      std::string v = SwitchValue(static_cast<int>(i), words);
      ASSERT_EQ(words[i].size() > 2 ? words[i].size() - 2 : 0, v.size());
    }
    int f = FindSwitch("F", words, [](const std::string& a, const std::string& b) { return AsciiSameText(a, b); });
    ASSERT_GE(f, 0);
    // A hit must be a valid index into words.
    ASSERT_LT(f, static_cast<int>(words.size()) + (f == 0 ? 1 : 0));
    // Quoting a plain word keeps it whole.
    std::string plain;
    for (char c : RandomBytes(rng, 12))
      if (c != '"' && c != '\0' && static_cast<unsigned char>(c) > 0x20 &&
          static_cast<unsigned char>(c) < 0x80)
        plain.push_back(c);
    // Bytes from 0x80 up were filtered out because a lead byte at the end of plain would pair with
    // the blank or the closing quote after it. With plain = "ab" the line is p "ab ab", which must
    // give two words.
    if (!plain.empty()) {
      auto again = SplitCommandLine("p \"" + plain + " " + plain + "\"", lb);
      ASSERT_EQ(2u, again.size());
      ASSERT_EQ(plain + " " + plain, again[1]);
    }
  });
}

TEST(Fuzz, IntegerReader) {
  RunFor([&](std::mt19937& rng) {
    std::string s = RandomBytes(rng, 14);
    int32_t a = ReadIntegerText(s, 1), b = ReadIntegerText(s, 2);
    // Text with a value gives the same number twice; text without one gives each call its own
    // default, so 1 and 2 is the one pair that may differ.
    if (a != b) ASSERT_TRUE(a == 1 && b == 2);  // the default, or a value independent of it
    int32_t v = static_cast<int32_t>(rng());
    ASSERT_EQ(v, ReadIntegerText(std::to_string(v), 0));
    char hex[16];
    // The hex forms carry the bit pattern, not the sign: v = -1 is written as $FFFFFFFF and must
    // read back as -1.
    std::snprintf(hex, sizeof hex, "$%X", static_cast<uint32_t>(v));
    ASSERT_EQ(v, ReadIntegerText(hex, 0));
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<uint32_t>(v));
    ASSERT_EQ(v, ReadIntegerText(hex, 0));
  });
}
