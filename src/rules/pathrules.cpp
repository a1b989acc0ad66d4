/*
 * Compares two strings unit by unit, folding A to Z alone, so the locale plays no part.
 */
#include "rules/pathrules.h"

namespace pl {
namespace {

template <class C>
bool SameAscii(const std::basic_string<C>& a, const std::basic_string<C>& b) {
  // The loop indexes b by a's length, so unequal sizes must leave first.
  if (a.size() != b.size()) return false;
  auto lower = [](C c) { return (c >= C('A') && c <= C('Z')) ? C(c - C('A') + C('a')) : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

bool AsciiSameText(const std::string& a, const std::string& b) { return SameAscii(a, b); }
bool AsciiSameText(const std::wstring& a, const std::wstring& b) { return SameAscii(a, b); }

}  // namespace pl
