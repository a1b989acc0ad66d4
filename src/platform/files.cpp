#include "platform/files.h"


namespace pl {

bool DirectoryExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  if (a != INVALID_FILE_ATTRIBUTES) return !(a & FILE_ATTRIBUTE_DIRECTORY);
  // An entry that is in use or locked can refuse its attributes; its listing still shows it.
  DWORD err = GetLastError();
  if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
  WIN32_FIND_DATAA data;
  FindHandle h(FindFirstFileA(path.c_str(), &data));
  return h && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

DirListing::DirListing(const std::string& pattern)
    : handle_(FindFirstFileA(pattern.c_str(), &first_)), pending_(static_cast<bool>(handle_)) {}

bool DirListing::Next(WIN32_FIND_DATAA& entry) {
  if (pending_) {
    entry = first_;
    pending_ = false;
    return true;
  }
  return handle_ && FindNextFileA(handle_.get(), &entry);
}

}  // namespace pl
