#include "platform/files.h"

#include "platform/errors.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"

namespace pl {

std::wstring FullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring buf(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &buf[0], nullptr);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  return buf;
}

std::wstring LongPath(const std::wstring& path) {
  if (path.size() < MAX_PATH || path.compare(0, 4, L"\\\\?\\") == 0) return path;
  std::wstring full = FullPath(path);
  if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
  if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

DWORD FileAttributes(const std::wstring& path) {
  return GetFileAttributesW(LongPath(path).c_str());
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
  if (path.empty()) throw EInOutError(3, uitext::kCannotMakeFolder, {});
  std::wstring dir = ExcludeTrailingDelim(path);
  std::wstring parent = ExtractFilePath(dir);
  if (dir.size() < 3 || DirectoryExists(dir) || parent == dir) return true;
  return ForceDirectories(parent) && CreateFolder(dir);
}

// Made from the deepest folder up: each missing folder costs one call, the others none.
void EnsureFolder(const std::wstring& path) {
  const std::wstring dir = ExcludeTrailingDelim(path);
  if (CreateFolder(dir)) return;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return;
  const std::wstring parent = ExtractFilePath(dir);
  if (error == ERROR_PATH_NOT_FOUND && dir.size() >= 3 && parent.size() < dir.size()) {
    EnsureFolder(parent);
    if (CreateFolder(dir) || GetLastError() == ERROR_ALREADY_EXISTS) return;
  }
  ForceDirectories(dir);
}

// A file or folder opened only to ask what it is, whatever else has it open.
static FileHandle OpenToInspect(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool GetFinalName(const std::wstring& path, std::wstring& name) {
  FileHandle h = OpenToInspect(path);
  if (!h) return false;
  std::wstring final(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h.get(), &final[0], static_cast<DWORD>(final.size()), 0);
  if (n >= final.size()) {
    final.assign(n + 1, L'\0');
    n = GetFinalPathNameByHandleW(h.get(), &final[0], static_cast<DWORD>(final.size()), 0);
  }
  if (n == 0 || n >= final.size()) return false;
  final.resize(n);
  final = ExcludeTrailingDelim(final);
  const size_t slash = final.find_last_of(L'\\');
  // "\\?\C:" is a volume's root: no folder name.
  const bool root = slash == std::wstring::npos || final.back() == L':';
  name = root ? std::wstring() : final.substr(slash + 1);
  return true;
}

bool SameFileName(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool GetFileId(const std::wstring& path, FileId& id) {
  FileHandle h = OpenToInspect(path);
  BY_HANDLE_FILE_INFORMATION info;
  if (!h || !GetFileInformationByHandle(h.get(), &info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// ---- listing ------------------------------------------------------------------

DirListing::DirListing(const std::wstring& folder)
    : handle_(FindFirstFileExW(LongPath(folder + L"*").c_str(), FindExInfoBasic, &first_,
                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH)),
      pending_(static_cast<bool>(handle_)) {
  if (handle_) return;
  DWORD err = GetLastError();
  if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND && err != ERROR_NO_MORE_FILES)
    error_ = err;
}

bool DirListing::Next(DirEntry& entry) {
  WIN32_FIND_DATAW data;
  const WIN32_FIND_DATAW* found = &data;
  if (pending_) {
    found = &first_;
    pending_ = false;
  } else if (!handle_ || !FindNextFileW(handle_.get(), &data)) {
    return false;
  }
  entry.name = found->cFileName;
  entry.attributes = found->dwFileAttributes;
  return true;
}

// ---- moving -------------------------------------------------------------------

namespace {

bool IsExistsError(DWORD err) { return err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS; }

DWORD Rename(const std::wstring& from, const std::wstring& to) {
  // Neither replacing nor copying: a rename within one volume, atomic.
  if (MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), 0)) return 0;
  return GetLastError();
}

void RemovePartial(const std::wstring& partial) {
  const std::wstring p = LongPath(partial);
  SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(p.c_str());
}

// A read-only file can be renamed, so it can be moved across volumes too: its attribute
// must not keep the source from going once its copy is in place.
DWORD DeleteSource(const std::wstring& from) {
  const std::wstring p = LongPath(from);
  if (DeleteFileW(p.c_str())) return 0;
  DWORD err = GetLastError();
  DWORD attrs = GetFileAttributesW(p.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_READONLY)) return err;
  SetFileAttributesW(p.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
  if (DeleteFileW(p.c_str())) return 0;
  err = GetLastError();
  SetFileAttributesW(p.c_str(), attrs);
  return err;
}

// A target folder that went away since it was made is made again for the file that found
// it missing; true when it was, and the failed step is worth one more try.
bool RemadeTargetFolder(DWORD error, const std::wstring& to) {
  if (error != ERROR_PATH_NOT_FOUND || DirectoryExists(ExtractFilePath(to))) return false;
  ForceDirectories(ExtractFilePath(to));
  return true;
}

DWORD CALLBACK CopyProgress(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER,
                            DWORD, DWORD, HANDLE, HANDLE, void* data) {
  const auto* control = static_cast<const MoveControl*>(data);
  if (control->percent && total.QuadPart > 0)
    control->percent->store(static_cast<int>(done.QuadPart * 100 / total.QuadPart),
                            std::memory_order_relaxed);
  return control->Stopping() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

bool CopyToPartial(const std::wstring& from, const std::wstring& partial,
                   const MoveControl* control) {
  if (!control)
    return CopyFileW(LongPath(from).c_str(), LongPath(partial).c_str(), TRUE) != FALSE;
  if (control->percent) control->percent->store(0, std::memory_order_relaxed);
  // The stop flag is the copy's own cancel flag: a copy in flight is cut off at once.
  const BOOL copied = CopyFileExW(LongPath(from).c_str(), LongPath(partial).c_str(),
                                  CopyProgress, const_cast<MoveControl*>(control),
                                  reinterpret_cast<BOOL*>(const_cast<LONG*>(control->stop)),
                                  COPY_FILE_FAIL_IF_EXISTS);
  if (control->percent) control->percent->store(-1, std::memory_order_relaxed);
  return copied != FALSE;
}

// Open for the flush and the attributes, shared for deletion so that it can stay open while
// the copy is renamed.
FileHandle OpenCopy(const std::wstring& partial) {
  return FileHandle(CreateFileW(LongPath(partial).c_str(),
                                GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool SetAttributes(HANDLE h, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // times left as they are
  basic.FileAttributes = attributes;
  return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

MoveOutcome CopyAcrossVolumes(const std::wstring& from, const std::wstring& to,
                              const MoveControl* control) {
  // A file at the target is a skip: looked for first, so that no byte is copied for it.
  if (FileExists(to)) return MoveOutcome::TargetExists;
  const std::wstring partial = PartialCopyName(to);
  if (control && control->beforeCopy) control->beforeCopy(from);
  const bool stopped = control && control->Stopping();
  bool copied = !stopped && CopyToPartial(from, partial, control);
  if (!copied && !stopped && IsExistsError(GetLastError()) && FileExists(partial)) {
    RemovePartial(partial);  // left by a copy that was cut off
    copied = CopyToPartial(from, partial, control);
  } else if (!copied && !stopped && RemadeTargetFolder(GetLastError(), to)) {
    copied = CopyToPartial(from, partial, control);
  }
  // A stop that came during the copy (or before it could be cut off) leaves the source as
  // it was and no copy behind.
  if (control && control->Stopping()) {
    if (copied || GetLastError() == ERROR_REQUEST_ABORTED) RemovePartial(partial);
    return MoveOutcome::Stopped;
  }
  if (!copied) {
    DWORD err = GetLastError();
    RemovePartial(partial);
    throw EInOutError(static_cast<int>(err), from);
  }
  // The copy takes the source's attributes; it stays hidden until it has its name. One
  // handle flushes it, hides it and, once renamed, gives it the source's attributes back.
  DWORD attrs = INVALID_FILE_ATTRIBUTES;
  FileHandle h = OpenCopy(partial);
  if (!h) {  // a read-only copy is made writable first
    attrs = GetFileAttributesW(LongPath(partial).c_str());
    SetFileAttributesW(LongPath(partial).c_str(), FILE_ATTRIBUTE_HIDDEN);
    h = OpenCopy(partial);
  }
  FILE_BASIC_INFO basic{};
  bool ok = h && GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic);
  if (ok) {
    if (attrs == INVALID_FILE_ATTRIBUTES) attrs = basic.FileAttributes;
    SetAttributes(h.get(), FILE_ATTRIBUTE_HIDDEN);  // where the volume keeps such a mark
    ok = FlushFileBuffers(h.get()) != FALSE;
  }
  if (!ok) {
    DWORD err = GetLastError();
    h.reset();
    RemovePartial(partial);
    throw EInOutError(static_cast<int>(err), from);
  }
  if (DWORD err = Rename(partial, to)) {
    h.reset();
    RemovePartial(partial);
    if (IsExistsError(err) && FileExists(to)) return MoveOutcome::TargetExists;
    throw EInOutError(static_cast<int>(err), from);
  }
  SetAttributes(h.get(), attrs);
  h.reset();
  if (DWORD err = DeleteSource(from))
    throw EInOutError(static_cast<int>(err), from + L"\n" + uitext::kCopiedTo + to);
  return MoveOutcome::Moved;
}

}  // namespace

std::wstring PartialCopyName(const std::wstring& target) {
  const std::wstring folder = ExtractFilePath(target);
  return folder + L"." + target.substr(folder.size()) + L".pathleap-partial";
}

MoveOutcome MoveFileWhole(const std::wstring& from, const std::wstring& to, MoveHint* hint,
                          const MoveControl* control) {
  if (hint && hint->crossesVolumes && ExtractFilePath(from) == hint->fromFolder &&
      ExtractFilePath(to) == hint->toFolder)
    return CopyAcrossVolumes(from, to, control);
  DWORD err = Rename(from, to);
  if (RemadeTargetFolder(err, to)) err = Rename(from, to);
  if (err == 0) return MoveOutcome::Moved;
  if (err == ERROR_NOT_SAME_DEVICE) {
    if (hint) *hint = {true, ExtractFilePath(from), ExtractFilePath(to)};
    return CopyAcrossVolumes(from, to, control);
  }
  if (IsExistsError(err) && FileExists(to)) return MoveOutcome::TargetExists;
  throw EInOutError(static_cast<int>(err), from);
}

}  // namespace pl
