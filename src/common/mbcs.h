// Double-byte character rules for byte strings in an ANSI code page.
#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace pl {

// The set of lead bytes of one code page.
class LeadBytes {
 public:
  static LeadBytes None() { return LeadBytes(); }
  static LeadBytes ShiftJis();  // code page 932
  void AddRange(unsigned char lo, unsigned char hi);
  bool IsLead(unsigned char b) const { return table_[b]; }
  bool Any() const;

 private:
  std::array<bool, 256> table_{};
};

// True when byte i of s is the second byte of a double-byte character: the run of lead
// bytes right before it has odd length.
bool IsTrailByte(const std::string& s, std::size_t i, const LeadBytes& lb);

// Length in bytes of the character that starts at i (as CharNextA steps): 2 for a lead
// byte followed by a non-zero byte, else 1.
std::size_t CharLen(const std::string& s, std::size_t i, const LeadBytes& lb);

// 1-based position of the last byte of s that is one of delims and not a second byte;
// 0 when there is none.
std::size_t LastDelimiter(const std::string& delims, const std::string& s, const LeadBytes& lb);

// The error box's rule: "." is appended when the first byte of the last character is
// greater than '.'.
std::string WithFinalPeriod(const std::string& msg, const LeadBytes& lb);

}  // namespace pl
