/*
 * Tells first from second bytes in double-byte text by a table of lead bytes. One test looks
 * backwards from a byte, the other steps forwards from a character's start; the delimiter search
 * and the period rule build on the backward one.
 */
#include "common/mbcs.h"

namespace pl {

LeadBytes LeadBytes::ShiftJis() {
  LeadBytes lb;
  lb.AddRange(0x81, 0x9F);
  lb.AddRange(0xE0, 0xFC);
  return lb;
}

void LeadBytes::AddRange(unsigned char lo, unsigned char hi) {
  // The counter is wider than a byte, so hi = 0xFF still ends the loop.
  for (unsigned b = lo; b <= hi; ++b) table_[b] = true;
}

bool LeadBytes::Any() const {
  for (bool b : table_)
    if (b) return true;
  return false;
}

bool IsTrailByte(const std::string& s, std::size_t i, const LeadBytes& lb) {
  // With Shift-JIS, 83 5C has a run of one before 5C, a second byte; 83 83 5C has two, so 5C
  // stands alone.
  std::size_t run = 0;
  while (run < i && lb.IsLead(static_cast<unsigned char>(s[i - run - 1]))) ++run;
  return run % 2 == 1;
}

std::size_t CharLen(const std::string& s, std::size_t i, const LeadBytes& lb) {
  if (lb.IsLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() && s[i + 1] != '\0')
    return 2;
  return 1;
}

std::size_t LastDelimiter(const std::string& delims, const std::string& s, const LeadBytes& lb) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (delims.find(s[i]) != std::string::npos && !IsTrailByte(s, i, lb)) return i + 1;
  }
  return 0;
}

std::string WithFinalPeriod(const std::string& msg, const LeadBytes& lb) {
  if (msg.empty()) return msg;
  std::size_t last = msg.size() - 1;
  if (IsTrailByte(msg, last, lb)) --last;
  if (static_cast<unsigned char>(msg[last]) > static_cast<unsigned char>('.')) return msg + ".";
  return msg;
}

}  // namespace pl
