/*
 * Reads 32-bit integers out of text in one left-to-right scan that gives up at the first character
 * it can't use. IntegerValue does the work; the other readers pass text on to it or put the
 * caller's default in place of a missing value.
 */
#include "rules/intread.h"

namespace pl {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> IntegerValue(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  bool hex = false;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= s.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < s.size(); ++i) {
    int d = hex ? HexDigit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (hex && value > 0xFFFFFFFFull) return std::nullopt;
    // 2147483648 must pass here because the sign is applied after the loop: with "-" it is
    // INT32_MIN, without it the later test refuses it. Stopping at the limit on each digit also
    // keeps the 64-bit product from wrapping.
    if (!hex && value > 0x80000000ull) return std::nullopt;
  }
  if (hex) {
    uint32_t pattern = static_cast<uint32_t>(value);
    if (negative) pattern = 0u - pattern;
    return static_cast<int32_t>(pattern);
  }
  if (!negative && value > 0x7FFFFFFFull) return std::nullopt;
  // Negated as unsigned, since 2147483648 has no positive int32_t to negate.
  return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(value))
                  : static_cast<int32_t>(value);
}

int32_t StrToIntDef(const std::string& text, int32_t def) {
  return IntegerValue(text).value_or(def);
}

std::optional<int32_t> ReadIntegerValue(const std::string& text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return IntegerValue("$" + text.substr(2));
  return IntegerValue(text);
}

int32_t ReadIntegerText(const std::string& text, int32_t def) {
  return ReadIntegerValue(text).value_or(def);
}

}  // namespace pl
