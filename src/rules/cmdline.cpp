/*
 * Splits a command line into words, finds a switch among them and reads the value attached to it.
 * One set of templates serves narrow and wide text; the narrow form uses the lead bytes to move by
 * whole characters. FindSwitch returns an index for SwitchValue, and 0 can mean "not found"
 * because word 0 is never searched.
 */
#include "rules/cmdline.h"

namespace pl {
namespace {

template <class C>
bool IsBlank(C c) {
  // Control characters count as blanks along with the space. Zero does not: the word loops treat
  // it as the end of the text.
  return c != C(0) && Unit(c) <= 0x20;
}

// Reads one word starting at pos; returns the position after it.
template <class C>
std::size_t NextWord(const std::basic_string<C>& s, std::size_t pos, const LeadBytes& lb,
                     std::basic_string<C>& word) {
  const C quote = C('"');
  word.clear();
  // Blanks and empty quote pairs are skipped in turn, so a pair standing alone gives no word: ""
  // abc reads as abc.
  for (;;) {
    while (pos < s.size() && IsBlank(s[pos])) pos += CharLen(s, pos, lb);
    if (pos + 1 < s.size() && s[pos] == quote && s[pos + 1] == quote)
      pos += 2;
    else
      break;
  }
  // Quotes may open and close inside a word and are dropped: a"b c"d gives ab cd. A quote left
  // open takes everything up to the end of the line.
  while (pos < s.size() && s[pos] != C(0) && !IsBlank(s[pos])) {
    if (s[pos] == quote) {
      ++pos;
      while (pos < s.size() && s[pos] != C(0) && s[pos] != quote) {
        std::size_t n = CharLen(s, pos, lb);
        word.append(s, pos, n);
        pos += n;
      }
      if (pos < s.size() && s[pos] == quote) ++pos;
    } else {
      std::size_t n = CharLen(s, pos, lb);
      word.append(s, pos, n);
      pos += n;
    }
  }
  return pos;
}

template <class C>
std::vector<std::basic_string<C>> Split(const std::basic_string<C>& line, const LeadBytes& lb) {
  std::basic_string<C> s = line.substr(0, line.find(C(0)));
  std::vector<std::basic_string<C>> words;
  std::basic_string<C> word;
  std::size_t pos = NextWord(s, 0, lb, word);
  // Kept even when empty, so the result has at least one word and the arguments start at index 1.
  words.push_back(word);
  for (;;) {
    pos = NextWord(s, pos, lb, word);
    if (word.empty()) break;  // only at the end of the line
    words.push_back(word);
  }
  return words;
}

template <class C, class Same>
int Find(const std::basic_string<C>& letter, const std::vector<std::basic_string<C>>& args,
         const Same& same) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Only the first two units are compared, so a value may follow directly: for the letter d, the
    // word /dC:\tmp has the head /d. The first word that matches wins.
    std::basic_string<C> head = args[i].substr(0, 2);
    for (C prefix : {C('/'), C('-'), C('+')}) {
      if (same(head, prefix + letter)) return static_cast<int>(i);
    }
  }
  return 0;
}

template <class C>
std::basic_string<C> Value(int n, const std::vector<std::basic_string<C>>& args) {
  // The 0 of a search that found nothing ends here with an empty value, as does an index past the
  // last word.
  if (n < 1 || static_cast<std::size_t>(n) >= args.size()) return {};
  const std::basic_string<C>& a = args[static_cast<std::size_t>(n)];
  // From /dC:\tmp this gives C:\tmp. A bare /d gives an empty value too, so only the index tells
  // it from a missing switch.
  return a.size() > 2 ? a.substr(2) : std::basic_string<C>();
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line, const LeadBytes& lb) {
  return Split(line, lb);
}
std::vector<std::wstring> SplitCommandLine(const std::wstring& line) {
  return Split(line, LeadBytes::None());
}

int FindSwitch(const std::string& letter, const std::vector<std::string>& args,
               const SameTextFn& same) {
  return Find(letter, args, same);
}
int FindSwitch(const std::wstring& letter, const std::vector<std::wstring>& args,
               const SameTextFnW& same) {
  return Find(letter, args, same);
}

std::string SwitchValue(int n, const std::vector<std::string>& args) { return Value(n, args); }
std::wstring SwitchValue(int n, const std::vector<std::wstring>& args) { return Value(n, args); }

}  // namespace pl
