// Numbers as the program's own names and records spell them: hexadecimal digits and
// unsigned decimal runs, read strictly (no sign, no blanks, no overflow).
#pragma once
#include <cstddef>
#include <string>

namespace pl {

enum class HexCase { Lower, Upper };

// The hexadecimal digits of `value`, at least `width` of them.
template <typename Char>
std::basic_string<Char> HexText(unsigned long long value, size_t width = 1,
                                HexCase letters = HexCase::Lower) {
  const char* digits = letters == HexCase::Lower ? "0123456789abcdef" : "0123456789ABCDEF";
  Char text[16];
  size_t n = 0;
  do {
    text[15 - n++] = static_cast<Char>(digits[value & 0xF]);
    value >>= 4;
  } while (value != 0 || (n < width && n < 16));
  return std::basic_string<Char>(text + 16 - n, text + 16);
}

// The value of one hexadecimal digit of that case; -1 for anything else.
template <typename Char>
int HexDigitValue(Char c, HexCase letters) {
  if (c >= '0' && c <= '9') return c - '0';
  const Char a = letters == HexCase::Lower ? 'a' : 'A';
  return c >= a && c <= a + 5 ? c - a + 10 : -1;
}

// `count` characters, all decimal digits, as a number; false when any is not a digit, when
// there are none, or when the number does not fit.
template <typename Char>
bool ReadDecimal(const Char* text, size_t count, unsigned long long& value) {
  if (count == 0) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    const Char c = text[i];
    if (c < '0' || c > '9') return false;
    const unsigned long long next = value * 10 + static_cast<unsigned long long>(c - '0');
    if (next / 10 != value) return false;
    value = next;
  }
  return true;
}

// The same for `count` characters of `text` from `at`; false when they run past its end.
template <typename Char>
bool ReadDecimal(const std::basic_string<Char>& text, size_t at, size_t count,
                 unsigned long long& value) {
  if (at > text.size() || count > text.size() - at) return false;
  return ReadDecimal(text.data() + at, count, value);
}

}  // namespace pl
