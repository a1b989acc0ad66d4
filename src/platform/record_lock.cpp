// The lock every writer of one record shares: a byte of the record's own file.
#include <algorithm>

#include "platform/fs/identity.h"
#include "platform/fs/pathtext.h"
#include "platform/record.h"

namespace pl {

namespace {

// The byte that is the lock: past any size a record reaches, so that no reading of the file
// ever meets it.
constexpr DWORD kLockAtHigh = 0x40000000;  // 2^62

// Two handles of one path's file: its number tells a renamed one from the file made anew
// (the volume is the path's either way).
bool SameFile(HANDLE a, HANDLE b) {
  FileNumber x, y;
  return FileIndexOf(a, x) && FileIndexOf(b, y) && x == y;
}

FileHandle OpenShared(const std::wstring& path, DWORD access, DWORD disposition) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), access,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

RecordLockFile::RecordLockFile(std::wstring recordPath, std::wstring fallback, bool make)
    : record_(std::move(recordPath)), fallback_(std::move(fallback)), make_(make) {}

// The record itself; where it is not a file (not yet made, a folder in its place, in a
// folder that cannot be written), the file beside the journals.
bool RecordLockFile::Open() {
  for (const std::wstring* path : {&record_, &fallback_}) {
    if (path->empty()) continue;
    file_ = OpenShared(*path, GENERIC_READ, OPEN_EXISTING);
    // The record is made by the first that writes it; the file beside the journals by any.
    if (!file_ && GetLastError() == ERROR_FILE_NOT_FOUND && (make_ || path == &fallback_))
      file_ = OpenShared(*path, GENERIC_READ | FILE_APPEND_DATA, OPEN_ALWAYS);
    if (file_) {
      opened_ = *path;
      return true;
    }
  }
  return false;
}

bool RecordLockFile::TryLock() {
  OVERLAPPED at{};
  at.OffsetHigh = kLockAtHigh;
  if (!LockFileEx(file_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return false;
  // The record is renamed when it grows old: the lock of the file now under its name counts.
  FileHandle now = OpenShared(opened_, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (now && SameFile(now.get(), file_.get())) return true;
  Unlock();
  file_.reset();
  return false;
}

bool RecordLockFile::Lock(DWORD waitMs) {
  const DWORD start = GetTickCount();
  for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 20)) {
    if (!file_) Open();
    if (file_ && TryLock()) return true;
    // Never opened: there is no lock to wait for.
    if (GetTickCount() - start >= waitMs || (!file_ && opened_.empty())) return false;
    Sleep(pause);
  }
}

void RecordLockFile::Unlock() {
  OVERLAPPED at{};
  at.OffsetHigh = kLockAtHigh;
  UnlockFileEx(file_.get(), 0, 1, 0, &at);
}

RecordLock::RecordLock(const std::wstring& recordPath, const std::wstring& journalDir, DWORD waitMs)
    : own_(std::make_unique<RecordLockFile>(recordPath, LockBeside(journalDir))), file_(own_.get()) {
  held_ = file_->Lock(waitMs);
}

RecordLock::RecordLock(RecordLockFile& file, DWORD waitMs) : file_(&file) {
  held_ = file_->Lock(waitMs);
}

RecordLock::~RecordLock() {
  if (held_) file_->Unlock();
}

std::wstring LockBeside(const std::wstring& journalDir) {
  // Beside the folder, not in it: the folder holds journals alone.
  if (journalDir.empty()) return std::wstring();
  const size_t end = journalDir.back() == L'\\' ? journalDir.size() - 1 : journalDir.size();
  return journalDir.substr(0, end) + L".lock";
}

}  // namespace pl
