#include "platform/fs/folders.h"

#include "platform/errors.h"
#include "platform/fs/pathtext.h"
#include "platform/handles.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"

namespace pl {

DWORD FileAttributes(const std::wstring& path) {
  return GetFileAttributesW(LongPath(path).c_str());
}

DWORD EntryAttributes(const std::wstring& path) {
  const DWORD a = FileAttributes(path);
  if (a != INVALID_FILE_ATTRIBUTES) return a;
  WIN32_FIND_DATAW data;
  FindHandle h(FindFirstFileW(LongPath(path).c_str(), &data));
  return h ? data.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool DirectoryExists(const std::wstring& path) {
  DWORD a = FileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::wstring& path) {
  DWORD a = FileAttributes(path);
  if (a != INVALID_FILE_ATTRIBUTES) return !(a & FILE_ATTRIBUTE_DIRECTORY);
  // An entry that is in use or locked can refuse its attributes; its listing still shows it.
  DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
  WIN32_FIND_DATAW data;
  FindHandle h(FindFirstFileW(LongPath(path).c_str(), &data));
  return h && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolder(const std::wstring& path) {
  return CreateDirectoryW(LongPath(path).c_str(), nullptr) != FALSE;
}

bool ForceDirectories(const std::wstring& path) {
  if (path.empty()) throw EInOutError(3, uitext::T(uitext::kCannotMakeFolder), {});
  std::wstring dir = ExcludeTrailingDelim(path);
  std::wstring parent = ExtractFilePath(dir);
  if (dir.size() < 3 || DirectoryExists(dir) || parent == dir) return true;
  return ForceDirectories(parent) && CreateFolder(dir);
}

// Made from the deepest folder up: each missing folder costs one call, the others none.
DWORD EnsureFolder(const std::wstring& path, std::vector<std::wstring>* made) {
  const std::wstring dir = ExcludeTrailingDelim(path);
  if (CreateFolder(dir)) {
    if (made) made->push_back(AddTrailingDelim(dir));
    return 0;
  }
  DWORD error = GetLastError();
  // Something by that name: a folder is what was asked for; a file is in the way.
  if (error == ERROR_ALREADY_EXISTS) return DirectoryExists(dir) ? 0 : error;
  const std::wstring parent = ExtractFilePath(dir);
  if (error == ERROR_PATH_NOT_FOUND && dir.size() >= 3 && parent.size() < dir.size()) {
    if (DWORD parentError = EnsureFolder(parent, made)) return parentError;
    if (CreateFolder(dir)) {
      if (made) made->push_back(AddTrailingDelim(dir));
      return 0;
    }
    error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return DirectoryExists(dir) ? 0 : error;
  }
  if (ForceDirectories(dir) && DirectoryExists(dir)) return 0;
  return error ? error : static_cast<DWORD>(ERROR_PATH_NOT_FOUND);
}

}  // namespace pl
