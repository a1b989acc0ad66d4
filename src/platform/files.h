// File-system calls the program makes, on ANSI paths.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace pl {

bool DirectoryExists(const std::string& path);
// An entry that is not a folder.
bool FileExists(const std::string& path);

// One listing of a folder; closed when it goes out of scope. A listing that cannot be
// opened yields nothing.
class DirListing {
 public:
  explicit DirListing(const std::string& pattern);
  bool Next(WIN32_FIND_DATAA& entry);

 private:
  WIN32_FIND_DATAA first_{};  // filled by the constructor's first call: declared before handle_
  FindHandle handle_;
  bool pending_ = false;
};

}  // namespace pl
