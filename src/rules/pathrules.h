// Path rules whose separator is the backslash: on byte strings in an ANSI code page (with
// its double-byte rule) and on UTF-16 strings.
#pragma once
#include <string>

#include "rules/mbcs.h"

namespace pl {
namespace detail {

template <class C>
using Str = std::basic_string<C>;

template <class C>
Str<C> TrimTrailingDelims(Str<C> path, const LeadBytes& lb) {
  while (!path.empty() && LastDelimiter(Str<C>(1, C('\\')), path, lb) == path.size())
    path.pop_back();
  return path;
}

template <class C>
Str<C> ExcludeTrailingDelim(const Str<C>& path, const LeadBytes& lb) {
  if (!path.empty() && LastDelimiter(Str<C>(1, C('\\')), path, lb) == path.size())
    return path.substr(0, path.size() - 1);
  return path;
}

template <class C>
Str<C> ExtractFileDrive(const Str<C>& path, const LeadBytes& lb) {
  if (path.size() >= 2 && path[1] == C(':')) return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == C('\\') && path[1] == C('\\')) {
    int seps = 0;
    std::size_t i = 2;
    while (i < path.size()) {
      if (path[i] == C('\\') && !IsTrailByte(path, i, lb) && ++seps == 2) break;
      ++i;
    }
    return path.substr(0, i);
  }
  return Str<C>();
}

template <class C>
std::size_t FilePathLength(const Str<C>& path, const LeadBytes& lb) {
  const C delims[] = {C('\\'), C(':'), C(0)};
  return LastDelimiter(Str<C>(delims), path, lb);
}

template <class C>
Str<C> ExtractFilePath(const Str<C>& path, const LeadBytes& lb) {
  return path.substr(0, FilePathLength(path, lb));
}

template <class C>
Str<C> ExtractFileDir(const Str<C>& path, const LeadBytes& lb) {
  const C delims[] = {C('\\'), C(':'), C(0)};
  std::size_t i = LastDelimiter(Str<C>(delims), path, lb);
  if (i > 1 && path[i - 1] == C('\\') && path[i - 2] != C('\\') && path[i - 2] != C(':')) --i;
  return path.substr(0, i);
}

template <class C>
Str<C> ChangeFileExt(const Str<C>& path, const Str<C>& ext, const LeadBytes& lb) {
  const C delims[] = {C('.'), C('\\'), C(':'), C(0)};
  std::size_t i = LastDelimiter(Str<C>(delims), path, lb);
  if (i == 0 || path[i - 1] != C('.')) return path + ext;
  return path.substr(0, i - 1) + ext;
}

template <class C>
Str<C> LinkNameFor(const Str<C>& destination, const LeadBytes& lb) {
  Str<C> trimmed = TrimTrailingDelims(destination, lb);
  std::size_t p = LastDelimiter(Str<C>(1, C('\\')), trimmed, lb);
  Str<C> name;
  if (destination.size() > p + 1) name = destination.substr(p, destination.size() - p - 1);
  if (name.size() == 2 && name[1] == C(':')) {
    const C root[] = {C('r'), C('o'), C('o'), C('t'), C(0)};
    name = root;
  }
  return name;
}

}  // namespace detail

// ANSI byte strings: a 0x5C byte that is the second byte of a double-byte character is no
// separator.
inline std::string TrimTrailingDelims(std::string path, const LeadBytes& lb) {
  return detail::TrimTrailingDelims(std::move(path), lb);
}
inline std::string AddTrailingDelim(const std::string& path, const LeadBytes& lb) {
  return TrimTrailingDelims(path, lb) + "\\";
}
// One trailing separator removed, if there is one.
inline std::string ExcludeTrailingDelim(const std::string& path, const LeadBytes& lb) {
  return detail::ExcludeTrailingDelim(path, lb);
}
// "C:" for a drive path, "\\server\share" for a network path, else empty.
inline std::string ExtractFileDrive(const std::string& path, const LeadBytes& lb) {
  return detail::ExtractFileDrive(path, lb);
}
// Up to and including the last "\" or ":".
inline std::string ExtractFilePath(const std::string& path, const LeadBytes& lb) {
  return detail::ExtractFilePath(path, lb);
}
// The folder holding the file, without its trailing "\" unless that follows a drive.
inline std::string ExtractFileDir(const std::string& path, const LeadBytes& lb) {
  return detail::ExtractFileDir(path, lb);
}
// Everything from the last dot of the last component replaced by ext.
inline std::string ChangeFileExt(const std::string& path, const std::string& ext,
                                 const LeadBytes& lb) {
  return detail::ChangeFileExt(path, ext, lb);
}
// The link name used for a destination folder: its last component, "root" for a drive.
inline std::string LinkNameFor(const std::string& destination, const LeadBytes& lb) {
  return detail::LinkNameFor(destination, lb);
}

// UTF-16 paths: the same rules, every backslash a separator.
inline std::wstring TrimTrailingDelims(std::wstring path) {
  return detail::TrimTrailingDelims(std::move(path), LeadBytes::None());
}
inline std::wstring AddTrailingDelim(const std::wstring& path) {
  return TrimTrailingDelims(path) + L"\\";
}
inline std::wstring ExcludeTrailingDelim(const std::wstring& path) {
  return detail::ExcludeTrailingDelim(path, LeadBytes::None());
}
inline std::wstring ExtractFileDrive(const std::wstring& path) {
  return detail::ExtractFileDrive(path, LeadBytes::None());
}
inline std::wstring ExtractFilePath(const std::wstring& path) {
  return detail::ExtractFilePath(path, LeadBytes::None());
}
// How long ExtractFilePath's answer is, without making it: for paths handled in a loop.
inline std::size_t FilePathLength(const std::wstring& path) {
  return detail::FilePathLength(path, LeadBytes::None());
}
// The last name of a path: what follows its folder.
inline std::wstring ExtractFileName(const std::wstring& path) {
  return path.substr(FilePathLength(path));
}
inline std::wstring ExtractFileDir(const std::wstring& path) {
  return detail::ExtractFileDir(path, LeadBytes::None());
}
inline std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext) {
  return detail::ChangeFileExt(path, ext, LeadBytes::None());
}
inline std::wstring LinkNameFor(const std::wstring& destination) {
  return detail::LinkNameFor(destination, LeadBytes::None());
}

// Case-insensitive for ASCII letters only.
bool AsciiSameText(const std::string& a, const std::string& b);
bool AsciiSameText(const std::wstring& a, const std::wstring& b);

}  // namespace pl
