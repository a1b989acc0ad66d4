/*
 * Takes paths apart at separators found by LastDelimiter, so a 0x5C that is a second byte does not
 * split a name. Its 1-based result serves two ways: it equals the path's length when the path ends
 * in a separator, and it is the length of the prefix that includes the separator.
 */
#include "common/pathrules.h"

namespace pl {

// The empty check must come first: for an empty path both sides of the comparison are 0.
std::string TrimTrailingDelims(std::string path, const LeadBytes& lb) {
  while (!path.empty() && LastDelimiter("\\", path, lb) == path.size()) path.pop_back();
  return path;
}

std::string AddTrailingDelim(const std::string& path, const LeadBytes& lb) {
  return TrimTrailingDelims(path, lb) + "\\";
}

std::string ExcludeTrailingDelim(const std::string& path, const LeadBytes& lb) {
  if (!path.empty() && LastDelimiter("\\", path, lb) == path.size())
    return path.substr(0, path.size() - 1);
  return path;
}

std::string ExtractFileDrive(const std::string& path, const LeadBytes& lb) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // The second separator after the leading pair ends the share: "\\srv\share\dir" gives
    // "\\srv\share". With fewer, the whole path is returned.
    int seps = 0;
    std::size_t i = 2;
    while (i < path.size()) {
      if (path[i] == '\\' && !IsTrailByte(path, i, lb) && ++seps == 2) break;
      ++i;
    }
    return path.substr(0, i);
  }
  return std::string();
}

std::string ExtractFilePath(const std::string& path, const LeadBytes& lb) {
  return path.substr(0, LastDelimiter("\\:", path, lb));
}

std::string ExtractFileDir(const std::string& path, const LeadBytes& lb) {
  std::size_t i = LastDelimiter("\\:", path, lb);
  // "C:\a\b" gives "C:\a", but "C:\a" keeps "C:\".
  if (i > 1 && path[i - 1] == '\\' && path[i - 2] != '\\' && path[i - 2] != ':') --i;
  return path.substr(0, i);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext, const LeadBytes& lb) {
  std::size_t i = LastDelimiter(".\\:", path, lb);
  // A separator found last means the name has no dot: "C:\a.b\c" gets ext appended.
  if (i == 0 || path[i - 1] != '.') return path + ext;
  return path.substr(0, i - 1) + ext;
}

std::string LinkNameFor(const std::string& destination, const LeadBytes& lb) {
  std::string trimmed = TrimTrailingDelims(destination, lb);
  std::size_t p = LastDelimiter("\\", trimmed, lb);
  std::string name;
  // Expects one trailing separator, as the length leaves out the last character: "C:\work\" has p
  // = 3 and yields 4 characters, "work"; "C:\" yields "C:".
  if (destination.size() > p + 1) name = destination.substr(p, destination.size() - p - 1);
  if (name.size() == 2 && name[1] == ':') name = "root";
  return name;
}

bool AsciiSameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace pl
