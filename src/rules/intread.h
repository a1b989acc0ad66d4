// Integer values as the settings file holds them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace pl {

// Leading blanks, an optional sign, then decimal digits (signed 32-bit) or a hex prefix
// ("$", "x", "X", "0x", "0X") and hex digits (a 32-bit pattern). Anything else: no value,
// or def.
std::optional<int32_t> IntegerValue(const std::string& text);
int32_t StrToIntDef(const std::string& text, int32_t def);

// As above, after "0x"/"0X" at the start of a text longer than two bytes became "$".
std::optional<int32_t> ReadIntegerValue(const std::string& text);
int32_t ReadIntegerText(const std::string& text, int32_t def);

// Decimal digits of an integer, with "-" when negative; no C library formatting, which
// would bring its whole printf machinery into the program.
template <typename Char>
std::basic_string<Char> DecimalText(long long value) {
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  Char digits[24];
  Char* p = digits + sizeof digits / sizeof *digits;
  do {
    *--p = static_cast<Char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = static_cast<Char>('-');
  return std::basic_string<Char>(p, digits + sizeof digits / sizeof *digits);
}

}  // namespace pl
