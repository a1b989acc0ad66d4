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
  ULONGLONG created = 0;  // creation time, in 100 ns since 1601
  FileNumber id;  // the file's number on its volume
  bool IsFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
  bool IsHiddenOrSystem() const {
    return attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  // A symbolic link, junction or mount point.
  bool IsLink() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
  bool IsDotName() const { return !name.empty() && name[0] == L'.'; }
};

// How a folder is listed, the first way its volume knows: with 128-bit ids and without
// short names, with 64-bit ids and without them, or by the documented class that carries
// the short names (64-bit ids).
enum class ListingWay { Wide, Full, WithShortNames };

// Tests list as on a volume that knows only the documented class with short names.
void ListWithShortNamesForTesting(bool on);
// Tests list as on a volume or system that answers that it does not know a class: `upTo`
// is the first way it knows (Wide: every way known).
void ListingStartsAtForTesting(ListingWay upTo);

// What one listing teaches the next of a walk: the folders of one tree lie on one volume,
// and a class it refused is not asked again.
struct ListingHint {
  ListingWay way = ListingWay::Wide;
};

// One listing of a folder (given with its trailing separator); closed when it goes out of
// scope.
class DirListing {
 public:
  explicit DirListing(const std::wstring& folder, ListingHint* hint = nullptr);
  bool Next(DirEntry& entry);
  // Why the folder could not be listed; 0 when it could, or when it is gone.
  DWORD Error() const { return error_; }
  // The way its entries came.
  ListingWay Way() const { return way_; }

 private:
  bool Fill();
  bool FillNative();
  FileHandle folder_;
  ListingHint* hint_;
  ListingWay way_ = ListingWay::Wide;
  bool started_ = false;
  // Entries as the system lists them, aligned for them; not cleared, as the system fills it.
  std::unique_ptr<LONGLONG[]> buffer_;
  size_t next_ = 0;
  bool more_ = false;
  DWORD error_ = 0;
};

}  // namespace pl
