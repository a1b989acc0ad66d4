/*
 * Cuts a command line into words and looks up switches among them. One scanner does the cutting:
 * the splitter feeds each returned position back in until a word comes out empty. Steps go by
 * whole characters, so a second byte is not taken for a quote or blank.
 */
#include "common/cmdline.h"

namespace pl {
namespace {

bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 0x20; }

// Reads one word starting at pos; returns the position after it.
std::size_t NextWord(const std::string& s, std::size_t pos, const LeadBytes& lb,
                     std::string& word) {
  word.clear();
  for (;;) {
    while (pos < s.size() && IsBlank(s[pos])) pos += CharLen(s, pos, lb);
    // Skipping empty pairs here means a word can come out empty only at the end, which the
    // splitter relies on to stop.
    if (pos + 1 < s.size() && s[pos] == '"' && s[pos + 1] == '"')
      pos += 2;
    else
      break;
  }
  while (pos < s.size() && s[pos] != '\0' && !IsBlank(s[pos])) {
    if (s[pos] == '"') {
      ++pos;
      while (pos < s.size() && s[pos] != '\0' && s[pos] != '"') {
        std::size_t n = CharLen(s, pos, lb);
        word.append(s, pos, n);
        pos += n;
      }
      // The word goes on after a closing quote: a"b c"d gives ab cd. Without one, the quoted part
      // runs to the end.
      if (pos < s.size() && s[pos] == '"') ++pos;
    } else {
      std::size_t n = CharLen(s, pos, lb);
      word.append(s, pos, n);
      pos += n;
    }
  }
  return pos;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line, const LeadBytes& lb) {
  std::string s = line.substr(0, line.find('\0'));
  std::vector<std::string> words;
  std::string word;
  std::size_t pos = NextWord(s, 0, lb, word);
  // Stored even when empty, so index 0 stays the program's.
  words.push_back(word);
  for (;;) {
    pos = NextWord(s, pos, lb, word);
    if (word.empty()) break;  // only at the end of the line
    words.push_back(word);
  }
  return words;
}

int FindSwitch(const std::string& letter, const std::vector<std::string>& args,
               const SameTextFn& same) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    // Two bytes cover prefix and letter, so "/Fabc" matches "/F".
    std::string head = args[i].substr(0, 2);
    for (const char* prefix : {"/", "-", "+"}) {
      if (same(head, prefix + letter)) return static_cast<int>(i);
    }
  }
  return 0;
}

std::string SwitchValue(int n, const std::vector<std::string>& args) {
  if (n < 1 || static_cast<std::size_t>(n) >= args.size()) return std::string();
  const std::string& a = args[static_cast<std::size_t>(n)];
  return a.size() > 2 ? a.substr(2) : std::string();
}

}  // namespace pl
