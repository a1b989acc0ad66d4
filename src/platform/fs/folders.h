// What an entry is, by its attributes, and folders made where they are missing.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace pl {

// INVALID_FILE_ATTRIBUTES when the attributes cannot be read.
DWORD FileAttributes(const std::wstring& path);
// The attributes of an entry as its folder lists them: a link that leads nowhere has them
// too. INVALID_FILE_ATTRIBUTES when there is no such entry.
DWORD EntryAttributes(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// An entry that is not a folder.
bool FileExists(const std::wstring& path);
// One level, with default security.
bool CreateFolder(const std::wstring& path);
// The creation walk: each missing level, outermost first; false when a creation failed.
// An empty path raises EInOutError "ディレクトリを作成できません".
bool ForceDirectories(const std::wstring& path);
// Makes a folder whose parent usually exists, in one call when it does or when the folder
// is already there; otherwise as ForceDirectories. 0 when the folder is there afterwards,
// else why it could not be made.
// Each folder it made is added to `made`, outermost first.
DWORD EnsureFolder(const std::wstring& path, std::vector<std::wstring>* made = nullptr);

}  // namespace pl
