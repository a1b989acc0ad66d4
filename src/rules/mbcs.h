// Character rules for paths: byte strings in an ANSI code page, where a backslash byte can
// be the second byte of a double-byte character, and UTF-16 strings, where it never is.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <type_traits>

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

inline bool IsLeadUnit(char c, const LeadBytes& lb) {
  return lb.IsLead(static_cast<unsigned char>(c));
}
// No UTF-16 unit starts a double-byte character: surrogates never equal an ASCII unit.
inline bool IsLeadUnit(wchar_t, const LeadBytes&) { return false; }

template <class C>
unsigned Unit(C c) {
  return static_cast<std::make_unsigned_t<C>>(c);
}

// True when unit i of s is the second byte of a double-byte character: the run of lead
// bytes right before it has odd length.
template <class C>
bool IsTrailByte(const std::basic_string<C>& s, std::size_t i, const LeadBytes& lb) {
  std::size_t run = 0;
  while (run < i && IsLeadUnit(s[i - run - 1], lb)) ++run;
  return run % 2 == 1;
}
inline bool IsTrailByte(const char* s, std::size_t i, const LeadBytes& lb) {
  return IsTrailByte(std::string(s), i, lb);
}

// Length in units of the character that starts at i (as CharNextA steps): 2 for a lead
// byte followed by a non-zero byte, else 1.
template <class C>
std::size_t CharLen(const std::basic_string<C>& s, std::size_t i, const LeadBytes& lb) {
  if (IsLeadUnit(s[i], lb) && i + 1 < s.size() && s[i + 1] != C(0)) return 2;
  return 1;
}

// 1-based position of the last unit of s that is one of delims and not a second byte;
// 0 when there is none.
template <class C>
std::size_t LastDelimiter(const std::basic_string<C>& delims, const std::basic_string<C>& s,
                          const LeadBytes& lb) {
  // Compared in place: paths of every moved file pass through here.
  const auto isDelim = [&delims](C c) {
    for (const C d : delims)
      if (d == c) return true;
    return false;
  };
  for (std::size_t i = s.size(); i-- > 0;) {
    if (isDelim(s[i]) && !IsTrailByte(s, i, lb)) return i + 1;
  }
  return 0;
}
inline std::size_t LastDelimiter(const char* delims, const std::string& s, const LeadBytes& lb) {
  return LastDelimiter(std::string(delims), s, lb);
}
inline std::size_t LastDelimiter(const wchar_t* delims, const std::wstring& s) {
  return LastDelimiter(std::wstring(delims), s, LeadBytes::None());
}

// The error box's rule: "." is appended when the first unit of the last character is
// greater than '.'.
template <class C>
std::basic_string<C> WithFinalPeriod(const std::basic_string<C>& msg, const LeadBytes& lb) {
  if (msg.empty()) return msg;
  std::size_t last = msg.size() - 1;
  if (IsTrailByte(msg, last, lb)) --last;
  if (Unit(msg[last]) > Unit(C('.'))) return msg + C('.');
  return msg;
}
inline std::string WithFinalPeriod(const char* msg, const LeadBytes& lb) {
  return WithFinalPeriod(std::string(msg), lb);
}
inline std::wstring WithFinalPeriod(const std::wstring& msg) {
  return WithFinalPeriod(msg, LeadBytes::None());
}

}  // namespace pl
