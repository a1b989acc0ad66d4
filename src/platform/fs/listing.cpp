#include "platform/fs/listing.h"

#include <cstddef>

#include "platform/fs/pathtext.h"
#include "platform/system_functions.h"

namespace pl {

// One call lists about 600 entries of usual names.
constexpr size_t kListingBytes = 64 * 1024;

namespace {

// An entry as the native call lists it with the FileIdFullDirectoryInformation class: the
// id with the name, without the short name, which the program never uses and which some
// volumes make up for every entry.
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
constexpr LONG kStatusNoMoreFiles = static_cast<LONG>(0x80000006);
constexpr LONG kStatusNoSuchFile = static_cast<LONG>(0xC000000F);

// A volume that does not know the class answers so to its first call.
bool ClassUnknown(LONG status) {
  return status == static_cast<LONG>(0xC0000003) ||  // STATUS_INVALID_INFO_CLASS
         status == static_cast<LONG>(0xC000000D) ||  // STATUS_INVALID_PARAMETER
         status == static_cast<LONG>(0xC00000BB) ||  // STATUS_NOT_SUPPORTED
         status == static_cast<LONG>(0xC0000002);    // STATUS_NOT_IMPLEMENTED
}

bool listWithShortNames = false;  // tests take the way of volumes without the class

template <typename Info>
void ReadEntry(const Info* info, DirEntry& entry) {
  entry.name.assign(info->FileName, info->FileNameLength / sizeof(wchar_t));
  entry.attributes = info->FileAttributes;
  entry.stamp = {static_cast<ULONGLONG>(info->EndOfFile.QuadPart),
                 static_cast<ULONGLONG>(info->LastWriteTime.QuadPart)};
  entry.id = {static_cast<ULONGLONG>(info->FileId.QuadPart), 0};
}

}  // namespace

void ListWithShortNamesForTesting(bool on) { listWithShortNames = on; }

// The folder is opened once and listed through its handle, which gives each entry's file id
// with its name, and the volume's serial number once for the whole folder.
DirListing::DirListing(const std::wstring& folder)
    : folder_(CreateFileW(LongPath(folder).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {
  if (!folder_) {
    const DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND) error_ = err;
    return;
  }
  buffer_.reset(new LONGLONG[kListingBytes / sizeof(LONGLONG)]);
  more_ = true;
  Fill();
}

// The next batch of entries; false when there are no more (Error() tells a failure).
bool DirListing::Fill() {
  next_ = SIZE_MAX;
  if (!more_) return false;
  const auto query = System().queryDirectoryFile;
  const auto toError = System().statusToError;
  if (!withShortNames_ && query && toError && !listWithShortNames) {
    IoStatus io{};
    const LONG status = query(folder_.get(), nullptr, nullptr, nullptr, &io, buffer_.get(),
                              static_cast<ULONG>(kListingBytes), kFileIdFullDirectoryInformation,
                              FALSE, nullptr, FALSE);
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
  }
  // The documented call, whose class carries the short names too.
  withShortNames_ = true;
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
  const auto* base = reinterpret_cast<const BYTE*>(buffer_.get()) + next_;
  ULONG nextOffset;
  if (withShortNames_) {
    const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(base);
    ReadEntry(info, entry);
    nextOffset = info->NextEntryOffset;
  } else {
    const auto* info = reinterpret_cast<const IdFullDirInfo*>(base);
    ReadEntry(info, entry);
    nextOffset = info->NextEntryOffset;
  }
  if (nextOffset)
    next_ += nextOffset;
  else
    Fill();
  return true;
}

}  // namespace pl
