// Paths as text: the form a path reaches the system in, and names compared as the file
// system compares them. Nothing here asks the file system.
#pragma once
#include <windows.h>

#include <string>

namespace pl {

// The form a path reaches the system in. A full path already in its normal form (no "." or
// ".." parts, no "/") gets the \\?\ (or \\?\UNC\) prefix whatever its length, so that a
// name ending in a dot or a space is taken as it is; other paths of MAX_PATH characters or
// more are made full first; shorter ones stay as they are. A path of 260 characters or more
// so reaches Windows in its \\?\ form, and trees of any depth can be handled.
std::wstring LongPath(const std::wstring& path);
// The same into `out`, whose room a caller moving many files keeps.
void LongPathInto(const std::wstring& path, std::wstring& out);
std::wstring FullPath(const std::wstring& path);
// A full path the system takes as it is: a drive letter or a share, no "/", no "." or ".."
// part, no empty part but the last, no device or \\?\ form.
bool IsNormalFullPath(const std::wstring& path);
// Two names of entries in one folder that the file system takes for the same name.
bool SameFileName(const std::wstring& a, const std::wstring& b);

}  // namespace pl
