/*
 * Builds and queries the table of lead bytes.
 */
#include "rules/mbcs.h"

namespace pl {

LeadBytes LeadBytes::ShiftJis() {
  LeadBytes lb;
  lb.AddRange(0x81, 0x9F);
  lb.AddRange(0xE0, 0xFC);
  return lb;
}

void LeadBytes::AddRange(unsigned char lo, unsigned char hi) {
  // b is wider than a byte, so hi = 0xFF still ends the loop.
  for (unsigned b = lo; b <= hi; ++b) table_[b] = true;
}

bool LeadBytes::Any() const {
  for (bool b : table_)
    if (b) return true;
  return false;
}

}  // namespace pl
