#include "platform/fs/listing.h"

#include <cstddef>

#include "platform/fs/pathtext.h"
#include "platform/system_functions.h"

namespace pl {

// One call lists about 600 entries of usual names.
constexpr size_t kListingBytes = 64 * 1024;

namespace {

// An entry as the native call lists it with the FileIdExtdDirectoryInformation class: the
// 128-bit id with the name, without the short name.
struct IdExtdDirInfo {
  ULONG NextEntryOffset;
  ULONG FileIndex;
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime, EndOfFile,
      AllocationSize;
  ULONG FileAttributes;
  ULONG FileNameLength;
  ULONG EaSize;
  ULONG ReparsePointTag;
  BYTE FileId[16];
  WCHAR FileName[1];
};
static_assert(offsetof(IdExtdDirInfo, FileId) == 72 && offsetof(IdExtdDirInfo, FileName) == 88,
              "FILE_ID_EXTD_DIR_INFORMATION");

// With the FileIdFullDirectoryInformation class: the 64-bit id with the name, without the
// short name, which the program never uses and which some volumes make up for every entry.
struct IdFullDirInfo {
  ULONG NextEntryOffset;
  ULONG FileIndex;
  LARGE_INTEGER CreationTime, LastAccessTime, LastWriteTime, ChangeTime, EndOfFile,
      AllocationSize;
  ULONG FileAttributes;
  ULONG FileNameLength;
  ULONG EaSize;
  LARGE_INTEGER FileId;
  WCHAR FileName[1];
};
// The system's layout, on 32-bit Windows as on 64-bit.
static_assert(offsetof(IdFullDirInfo, FileId) == 72 && offsetof(IdFullDirInfo, FileName) == 80,
              "FILE_ID_FULL_DIR_INFORMATION");

constexpr int kFileIdFullDirectoryInformation = 38;
constexpr int kFileIdExtdDirectoryInformation = 60;
constexpr LONG kStatusNoMoreFiles = static_cast<LONG>(0x80000006);
constexpr LONG kStatusNoSuchFile = static_cast<LONG>(0xC000000F);
constexpr LONG kStatusInvalidInfoClass = static_cast<LONG>(0xC0000003);

bool ClassUnknown(LONG status) {
  return status == static_cast<LONG>(0xC0000003) ||  // STATUS_INVALID_INFO_CLASS
         status == static_cast<LONG>(0xC000000D) ||  // STATUS_INVALID_PARAMETER
         status == static_cast<LONG>(0xC00000BB) ||  // STATUS_NOT_SUPPORTED
         status == static_cast<LONG>(0xC0000002);    // STATUS_NOT_IMPLEMENTED
}

// Tests take the way of volumes that know fewer classes.
ListingWay firstKnownWay = ListingWay::Wide;

FileNumber NumberOf(const LARGE_INTEGER& id) { return Number64(static_cast<ULONGLONG>(id.QuadPart)); }
FileNumber NumberOf(const BYTE (&id)[16]) { return Number128(id); }

template <typename Info>
ULONG ReadEntry(const BYTE* at, DirEntry& entry) {
  const auto* info = reinterpret_cast<const Info*>(at);
  entry.name.assign(info->FileName, info->FileNameLength / sizeof(wchar_t));
  entry.attributes = info->FileAttributes;
  entry.stamp = {static_cast<ULONGLONG>(info->EndOfFile.QuadPart),
                 static_cast<ULONGLONG>(info->LastWriteTime.QuadPart)};
  entry.created = static_cast<ULONGLONG>(info->CreationTime.QuadPart);
  entry.id = NumberOf(info->FileId);
  return info->NextEntryOffset;
}

}  // namespace

void ListWithShortNamesForTesting(bool on) {
  firstKnownWay = on ? ListingWay::WithShortNames : ListingWay::Wide;
}
void ListingStartsAtForTesting(ListingWay upTo) { firstKnownWay = upTo; }

// The folder is opened once and listed through its handle, which gives each entry's file id
// with its name, and the volume's serial number once for the whole folder.
DirListing::DirListing(const std::wstring& folder, ListingHint* hint)
    : folder_(CreateFileW(LongPath(folder).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)),
      hint_(hint) {
  if (!folder_) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) error_ = err;
    return;
  }
  if (hint_) way_ = hint_->way;
  // A job whose numbers fit 64 bits lists as it asks them.
  if (way_ == ListingWay::Wide && NarrowNumbers()) way_ = ListingWay::Full;
  buffer_.reset(new LONGLONG[kListingBytes / sizeof(LONGLONG)]);
  more_ = true;
  Fill();
}

// The next batch through the native call, in the way in hand; false when it gave none
// (more_ false: the listing ended; else the volume knows neither native class).
bool DirListing::FillNative() {
  const auto query = System().queryDirectoryFile;
  const auto toError = System().statusToError;
  while (way_ != ListingWay::WithShortNames && query && toError) {
    IoStatus io{};
    const int what = way_ == ListingWay::Wide ? kFileIdExtdDirectoryInformation
                                              : kFileIdFullDirectoryInformation;
    // Tests: the answer of a volume that does not know the class.
    const LONG status =
        way_ < firstKnownWay ? kStatusInvalidInfoClass
                             : query(folder_.get(), nullptr, nullptr, nullptr, &io, buffer_.get(),
                                     static_cast<ULONG>(kListingBytes), what, FALSE, nullptr, FALSE);
    if (status >= 0) {
      next_ = 0;
      started_ = true;
      return true;
    }
    if (!(ClassUnknown(status) && !started_)) {
      more_ = false;
      if (status != kStatusNoMoreFiles && status != kStatusNoSuchFile) error_ = toError(status);
      return false;
    }
    // The volume does not know this class: the next one, for this walk's other folders too.
    way_ = way_ == ListingWay::Wide ? ListingWay::Full : ListingWay::WithShortNames;
    if (hint_) hint_->way = way_;
  }
  way_ = ListingWay::WithShortNames;
  return false;
}

// The next batch of entries; false when there are no more (Error() tells a failure).
bool DirListing::Fill() {
  next_ = SIZE_MAX;
  if (!more_) return false;
  if (way_ != ListingWay::WithShortNames && (FillNative() || !more_)) return next_ == 0;
  // The documented call, whose class carries the short names too.
  if (!GetFileInformationByHandleEx(folder_.get(), FileIdBothDirectoryInfo, buffer_.get(),
                                    static_cast<DWORD>(kListingBytes))) {
    const DWORD err = GetLastError();
    more_ = false;
    if (err != ERROR_NO_MORE_FILES && err != ERROR_FILE_NOT_FOUND) error_ = err;
    return false;
  }
  next_ = 0;
  return true;
}

bool DirListing::Next(DirEntry& entry) {
  if (!folder_ || next_ == SIZE_MAX) return false;
  const BYTE* at = reinterpret_cast<const BYTE*>(buffer_.get()) + next_;
  const ULONG nextOffset = way_ == ListingWay::Wide   ? ReadEntry<IdExtdDirInfo>(at, entry)
                           : way_ == ListingWay::Full ? ReadEntry<IdFullDirInfo>(at, entry)
                                                      : ReadEntry<FILE_ID_BOTH_DIR_INFO>(at, entry);
  if (nextOffset)
    next_ += nextOffset;
  else
    Fill();
  return true;
}

}  // namespace pl
