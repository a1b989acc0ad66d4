// What undo and the start-up clean-up ask of a path a journal names before they act on it.
#pragma once
#include <string>

namespace pl {

// The root of the path's drive or share, with its separator.
std::wstring DriveRoot(const std::wstring& path);
// A normal full path that GetFullPathNameW leaves as it is (no trailing dot or blank in a
// name, no device name); asked in one call, into a buffer the caller may keep for the next.
bool Normal(const std::wstring& path, std::wstring& buffer);
bool Normal(const std::wstring& path);
// The folders from `base` (excluded) down to the one holding `path`: none is a link. The
// folders that `checked` (a folder found so a moment ago) shares with it are not asked again:
// files come folder after folder, and siblings share all but their last levels.
// `folderThere` (when given) tells whether the folder holding `path` was asked and found a
// folder: then it need not be made.
bool NoLinkBelow(const std::wstring& base, const std::wstring& path,
                 const std::wstring& checked = L"", bool* folderThere = nullptr);

}  // namespace pl
