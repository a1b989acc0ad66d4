#include "platform/fs/move.h"

#include <cstddef>
#include <cstring>

#include "platform/fs/copy.h"
#include "platform/fs/folders.h"
#include "platform/fs/pathtext.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"

namespace pl {

namespace movestep {

bool IsExistsError(DWORD err) { return err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS; }

EInOutError RefusedMove(DWORD err, const std::wstring& from, const std::wstring& to) {
  const bool targetSide = err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT ||
                          err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL;
  if (!targetSide || FileAttributes(from) == INVALID_FILE_ATTRIBUTES)
    return EInOutError(static_cast<int>(err), from);
  return EInOutError(static_cast<int>(err), from + L"\n" + uitext::T(uitext::kTargetPrefix) + to);
}

bool RemadeTargetFolder(DWORD error, const std::wstring& to) {
  if (error != ERROR_PATH_NOT_FOUND || DirectoryExists(ExtractFilePath(to))) return false;
  ForceDirectories(ExtractFilePath(to));
  return true;
}

FILE_RENAME_INFO* RenameInfo(std::vector<char>& buffer, const std::wstring& name, HANDLE root) {
  const size_t bytes = name.size() * sizeof(wchar_t);
  buffer.assign(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = root;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, name.c_str(), bytes);
  return info;
}

DWORD RenameOpenFile(HANDLE h, const std::wstring& to, MoveHint* hint) {
  std::wstring ownName;
  std::vector<char> ownBuffer;
  std::wstring& name = hint ? hint->longTo : ownName;
  std::vector<char>& buffer = hint ? hint->renameInfo : ownBuffer;
  LongPathInto(to, name);
  FILE_RENAME_INFO* info = RenameInfo(buffer, name, nullptr);
  if (SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
    return 0;
  return GetLastError();
}

}  // namespace movestep

using namespace movestep;

namespace {

DWORD Rename(const std::wstring& from, const std::wstring& to, MoveHint* hint) {
  std::wstring ownFrom, ownTo;
  std::wstring& longFrom = hint ? hint->longFrom : ownFrom;
  std::wstring& longTo = hint ? hint->longTo : ownTo;
  LongPathInto(from, longFrom);
  LongPathInto(to, longTo);
  // Neither replacing nor copying: a rename within one volume, atomic.
  if (MoveFileExW(longFrom.c_str(), longTo.c_str(), 0)) return 0;
  return GetLastError();
}

bool Below(const std::wstring& path, const std::wstring& folder) {
  return !folder.empty() && path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0;
}

bool InTree(const MoveHint& hint, const std::wstring& from, const std::wstring& to) {
  return Below(from, hint.fromTree) && Below(to, hint.toTree);
}

bool KnownToCross(const MoveHint* hint, const std::wstring& from, const std::wstring& to) {
  if (!hint) return false;
  if (hint->treeCrosses && InTree(*hint, from, to)) return true;
  return hint->crossesVolumes && ExtractFilePath(from) == hint->fromFolder &&
         ExtractFilePath(to) == hint->toFolder;
}

// What a rename's answer means; across volumes the file is copied. `file` (when given) is
// the rename's own handle on the source, through which the copy opens it again.
MoveOutcome AfterRename(DWORD err, const std::wstring& from, const std::wstring& to,
                        MoveHint* hint, const MoveControl* control, FileIdentity* copied,
                        const FileIdentity* expected, FileHandle* file) {
  if (err == 0) return MoveOutcome::Moved;
  if (err == ERROR_NOT_SAME_DEVICE) {
    if (hint) {
      hint->crossesVolumes = true;
      hint->fromFolder = ExtractFilePath(from);
      hint->toFolder = ExtractFilePath(to);
      if (InTree(*hint, from, to)) hint->treeCrosses = true;
    }
    return CopyAcrossVolumes(from, to, control, copied, expected, file);
  }
  if (IsExistsError(err) && FileExists(to)) return MoveOutcome::TargetExists;
  if (IsExistsError(err) && DirectoryExists(to)) return MoveOutcome::FolderInTheWay;
  throw RefusedMove(err, from, to);
}

}  // namespace

DWORD OpenFileToMove(const std::wstring& path, FileHandle& file, FileIdentity& identity,
                     MoveHint* hint) {
  std::wstring own;
  std::wstring& name = hint ? hint->longFrom : own;
  LongPathInto(path, name);
  // As a rename opens it, sharing everything; a link is the entry itself, not followed.
  file.reset(CreateFileW(name.c_str(), DELETE | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr));
  if (!file) return GetLastError();
  if (IdentityOf(file.get(), identity)) return 0;
  const DWORD err = GetLastError();
  file.reset();
  return err ? err : static_cast<DWORD>(ERROR_GEN_FAILURE);
}

MoveOutcome MoveFileWhole(const std::wstring& from, const std::wstring& to, MoveHint* hint,
                          const MoveControl* control, FileIdentity* copied,
                          const FileIdentity* expected) {
  if (KnownToCross(hint, from, to)) return CopyAcrossVolumes(from, to, control, copied, expected);
  DWORD err = Rename(from, to, hint);
  if (RemadeTargetFolder(err, to)) err = Rename(from, to, hint);
  return AfterRename(err, from, to, hint, control, copied, expected, nullptr);
}

MoveOutcome MoveOpenFile(FileHandle& file, const std::wstring& from, const std::wstring& to,
                         MoveHint* hint, const MoveControl* control,
                         const FileIdentity* expected) {
  if (KnownToCross(hint, from, to))
    return CopyAcrossVolumes(from, to, control, nullptr, expected, &file);
  DWORD err = RenameOpenFile(file.get(), to, hint);
  if (RemadeTargetFolder(err, to)) err = RenameOpenFile(file.get(), to, hint);
  return AfterRename(err, from, to, hint, control, nullptr, expected, &file);
}

}  // namespace pl
