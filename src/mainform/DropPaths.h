// What undo and the start-up clean-up ask of a path a journal names before they act on it.
#pragma once
#include <string>

namespace pl {

// The root of the path's drive or share, with its separator.
std::wstring DriveRoot(const std::wstring& path);
// A normal full path, as its text shows (IsNormalFullPath), whose names hold only what a
// name may hold. It reaches the system in its \\?\ form, so that a name ending in a dot or
// a blank is the name it is: nothing here asks GetFullPathNameW, which would cut them off.
bool Normal(const std::wstring& path);
// The path read as the system reads a path not in the \\?\ form (names without their
// trailing dots and blanks, a device name) is another, which is there while the path itself
// names nothing: no path the program records for a file it moved. One call for most paths,
// into a buffer the caller may keep for the next.
bool ReadAsAnother(const std::wstring& path, std::wstring& buffer);
// The folders from `base` (excluded) down to the one holding `path`: none is a link. The
// folders that `checked` (a folder found so a moment ago) shares with it are not asked again:
// files come folder after folder, and siblings share all but their last levels.
// `folderThere` (when given) tells whether the folder holding `path` was asked and found a
// folder: then it need not be made.
bool NoLinkBelow(const std::wstring& base, const std::wstring& path,
                 const std::wstring& checked = L"", bool* folderThere = nullptr);

}  // namespace pl
