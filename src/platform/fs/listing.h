// A folder's entries, each with its attributes, stamp and file id, read through one handle.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "platform/fs/identity.h"
#include "platform/handles.h"

namespace pl {

struct DirEntry {
  std::wstring name;
  DWORD attributes = 0;
  FileStamp stamp;
  FileNumber id;  // the file's number on its volume
  bool IsFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
  bool IsHiddenOrSystem() const {
    return attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  // A symbolic link, junction or mount point.
  bool IsLink() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
  bool IsDotName() const { return !name.empty() && name[0] == L'.'; }
};

// Tests list as on a volume that knows only the documented class with short names.
void ListWithShortNamesForTesting(bool on);

// One listing of a folder (given with its trailing separator); closed when it goes out of
// scope.
class DirListing {
 public:
  explicit DirListing(const std::wstring& folder);
  bool Next(DirEntry& entry);
  // Why the folder could not be listed; 0 when it could, or when it is gone.
  DWORD Error() const { return error_; }

 private:
  bool Fill();
  FileHandle folder_;
  // Listed by the class that carries the short names: the volume knows no other.
  bool withShortNames_ = false;
  bool started_ = false;
  // Entries as the system lists them, aligned for them; not cleared, as the system fills it.
  std::unique_ptr<LONGLONG[]> buffer_;
  size_t next_ = 0;
  bool more_ = false;
  DWORD error_ = 0;
};

}  // namespace pl
