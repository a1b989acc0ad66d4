// Integer values as the settings file holds them.
#pragma once
#include <cstdint>
#include <string>

namespace pl {

// Leading blanks, an optional sign, then decimal digits (signed 32-bit) or a hex prefix
// ("$", "x", "X", "0x", "0X") and hex digits (a 32-bit pattern). Anything else: def.
int32_t StrToIntDef(const std::string& text, int32_t def);

// As above, after "0x"/"0X" at the start of a text longer than two bytes became "$".
int32_t ReadIntegerText(const std::string& text, int32_t def);

}  // namespace pl
