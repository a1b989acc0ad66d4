#include "platform/files.h"

#include <cstddef>
#include <cstring>
#include <cwctype>

#include "platform/errors.h"
#include "platform/uitext.h"
#include "rules/pathrules.h"

namespace pl {

namespace {

CopyCalls SystemCopyCalls() {
  CopyCalls calls;
  using CopyFile2Call = HRESULT(WINAPI*)(PCWSTR, PCWSTR, COPYFILE2_EXTENDED_PARAMETERS*);
  if (const auto copyFile2 = reinterpret_cast<CopyFile2Call>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CopyFile2"))))
    calls.copyFile2 = copyFile2;
  calls.setFileInformation = &SetFileInformationByHandle;
  return calls;
}

const CopyCalls* g_copyCalls = nullptr;

}  // namespace

const CopyCalls& CopySystem() {
  static const CopyCalls system = SystemCopyCalls();
  return g_copyCalls ? *g_copyCalls : system;
}

void SetCopyCalls(const CopyCalls* calls) { g_copyCalls = calls; }

std::wstring FullPath(const std::wstring& path) {
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring buf(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, &buf[0], nullptr);
  if (n == 0 || n >= buf.size()) return path;
  buf.resize(n);
  return buf;
}

bool IsNormalFullPath(const std::wstring& p) {
  size_t start;
  if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\' && iswalpha(p[0]))
    start = 3;
  else if (p.size() > 2 && p[0] == L'\\' && p[1] == L'\\' && p[2] != L'?' && p[2] != L'.')
    start = 2;
  else
    return false;
  // One pass over the path: it is asked for every file of a drop.
  const size_t size = p.size();
  size_t part = start;  // where the name in hand began
  for (size_t i = start; i <= size; ++i) {
    const wchar_t c = i < size ? p[i] : L'\\';
    if (c == L'/') return false;
    if (c != L'\\') continue;
    const size_t n = i - part;
    if (n == 0 && i < size) return false;
    if ((n == 1 && p[part] == L'.') || (n == 2 && p[part] == L'.' && p[part + 1] == L'.'))
      return false;
    part = i + 1;
  }
  return true;
}

void LongPathInto(const std::wstring& path, std::wstring& out) {
  if (path.compare(0, 4, L"\\\\?\\") != 0 && IsNormalFullPath(path)) {
    if (path[0] == L'\\')
      out.assign(L"\\\\?\\UNC\\").append(path, 2, std::wstring::npos);
    else
      out.assign(L"\\\\?\\").append(path);
    return;
  }
  if (path.compare(0, 4, L"\\\\?\\") == 0 || path.size() < MAX_PATH) {
    out = path;
    return;
  }
  const std::wstring full = FullPath(path);
  if (full.compare(0, 4, L"\\\\?\\") == 0)
    out = full;
  else if (full.compare(0, 2, L"\\\\") == 0)
    out.assign(L"\\\\?\\UNC\\").append(full, 2, std::wstring::npos);
  else
    out.assign(L"\\\\?\\").append(full);
}

std::wstring LongPath(const std::wstring& path) {
  std::wstring out;
  LongPathInto(path, out);
  return out;
}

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

// A file or folder opened only to ask what it is, whatever else has it open.
static FileHandle OpenToInspect(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

static bool FinalPathOf(HANDLE h, std::wstring& final);

bool GetFinalName(const std::wstring& path, std::wstring& name) {
  FileHandle h = OpenToInspect(path);
  std::wstring final;
  if (!h || !FinalPathOf(h.get(), final)) return false;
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

static bool FinalPathOf(HANDLE h, std::wstring& final) {
  final.assign(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, &final[0], static_cast<DWORD>(final.size()), 0);
  if (n >= final.size()) {
    final.assign(n + 1, L'\0');
    n = GetFinalPathNameByHandleW(h, &final[0], static_cast<DWORD>(final.size()), 0);
  }
  if (n == 0 || n >= final.size()) return false;
  final.resize(n);
  return true;
}

static bool IdOf(HANDLE h, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, {}};
  // Some volumes give no serial number: equal file numbers on two of them are no proof.
  if (id.volume == 0 && FinalPathOf(h, id.finalPath))
    CharUpperBuffW(&id.finalPath[0], static_cast<DWORD>(id.finalPath.size()));
  return true;
}

bool GetFileId(const std::wstring& path, FileId& id) {
  FileHandle h = OpenToInspect(path);
  return h && IdOf(h.get(), id);
}

// ---- listing ------------------------------------------------------------------

// One call lists about 600 entries of usual names.
constexpr size_t kListingBytes = 64 * 1024;

namespace {

struct IoStatus {
  union {
    LONG status;
    void* pointer;
  };
  ULONG_PTR information;
};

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

using QueryDirectoryFile = LONG(WINAPI*)(HANDLE file, HANDLE event, void* apc, void* context,
                                         IoStatus* io, void* buffer, ULONG length, int what,
                                         BOOLEAN single, void* mask, BOOLEAN restart);
using StatusToError = ULONG(WINAPI*)(LONG status);

template <typename F>
F NtCall(const char* name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

bool listWithShortNames = false;  // tests take the way of volumes without the class

template <typename Info>
void ReadEntry(const Info* info, DirEntry& entry) {
  entry.name.assign(info->FileName, info->FileNameLength / sizeof(wchar_t));
  entry.attributes = info->FileAttributes;
  entry.stamp = {static_cast<ULONGLONG>(info->EndOfFile.QuadPart),
                 static_cast<ULONGLONG>(info->LastWriteTime.QuadPart)};
  entry.id = static_cast<ULONGLONG>(info->FileId.QuadPart);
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
  static const auto query = NtCall<QueryDirectoryFile>("NtQueryDirectoryFile");
  static const auto toError = NtCall<StatusToError>("RtlNtStatusToDosError");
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

static ULONGLONG Join(DWORD high, DWORD low) {
  return (static_cast<ULONGLONG>(high) << 32) | low;
}

bool GetFileStamp(const std::wstring& path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  stamp = {Join(data.nFileSizeHigh, data.nFileSizeLow),
           Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)};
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

namespace {

// The file's id on its volume, as the system's file-information call gives it: the same
// number as the file index, without asking the volume for its serial number as the
// by-handle information does (which costs a round trip to the volume's driver).
bool FileIndexOf(HANDLE h, ULONGLONG& id) {
  using QueryInformationFile = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  static const auto query = NtCall<QueryInformationFile>("NtQueryInformationFile");
  constexpr int kFileInternalInformation = 6;
  IoStatus io{};
  LARGE_INTEGER index{};
  if (!query || query(h, &io, &index, sizeof index, kFileInternalInformation) < 0) return false;
  id = static_cast<ULONGLONG>(index.QuadPart);
  return true;
}

bool IdentityOf(HANDLE h, FileIdentity& identity) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) ||
      !FileIndexOf(h, identity.id))
    return false;
  identity.attributes = basic.FileAttributes;
  identity.stamp = {static_cast<ULONGLONG>(standard.EndOfFile.QuadPart),
                    static_cast<ULONGLONG>(basic.LastWriteTime.QuadPart)};
  return true;
}

}  // namespace

bool IsEntry(const std::wstring& path, const FileId& id) {
  FileHandle h = OpenToInspect(path);
  if (!h) return false;
  ULONGLONG index = 0;
  if (FileIndexOf(h.get(), index) && index != ((static_cast<ULONGLONG>(id.high) << 32) | id.low))
    return false;
  FileId here;
  return IdOf(h.get(), here) && here == id;
}

bool GetFileIdentity(const std::wstring& path, FileIdentity& identity) {
  FileHandle h(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr));
  return h && IdentityOf(h.get(), identity);
}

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

bool GetVolumeSerial(const std::wstring& folder, DWORD& serial) {
  FileHandle h = OpenToInspect(folder);
  BY_HANDLE_FILE_INFORMATION info;
  if (!h || !GetFileInformationByHandle(h.get(), &info)) return false;
  serial = info.dwVolumeSerialNumber;
  return true;
}

// ---- moving -------------------------------------------------------------------

namespace {

bool IsExistsError(DWORD err) { return err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS; }

// A move the system refused: the file, and where it was to go when the refusal can lie on
// the target's side (no access, a write-protected or full volume) and the file is still there.
EInOutError RefusedMove(DWORD err, const std::wstring& from, const std::wstring& to) {
  const bool targetSide = err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT ||
                          err == ERROR_DISK_FULL || err == ERROR_HANDLE_DISK_FULL;
  if (!targetSide || FileAttributes(from) == INVALID_FILE_ATTRIBUTES)
    return EInOutError(static_cast<int>(err), from);
  return EInOutError(static_cast<int>(err), from + L"\n" + uitext::T(uitext::kTargetPrefix) + to);
}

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

constexpr DWORD kCopyChunk = 256 * 1024;
// What a file may be given back once its copy is in place; the rest the volume decides.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The source, read whole and kept open until it is deleted: no one may write to it while
// it is copied.
FileHandle OpenSource(const std::wstring& from) {
  return FileHandle(CreateFileW(LongPath(from).c_str(), GENERIC_READ | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// The source held while the system copies it: no one may write to it meanwhile, and the
// system's copy, which opens it itself, is not kept out by a right this handle holds.
FileHandle HoldSource(const std::wstring& from) {
  return FileHandle(CreateFileW(LongPath(from).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
}

FileHandle OpenToDelete(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The temporary copy (or one of its streams), hidden from its first byte and never taking
// a name that exists. Open for the rename, the flush and the attributes. The copy of an
// encrypted file is encrypted as it is written, or not made at all.
FileHandle CreateCopy(const std::wstring& path, DWORD sourceAttributes) {
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | (sourceAttributes & FILE_ATTRIBUTE_ENCRYPTED);
  return FileHandle(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// The copy the system made, opened as CreateCopy's is.
FileHandle OpenCopy(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(),
                                GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool SetTimesAndAttributes(HANDLE h, const FILE_BASIC_INFO& source, DWORD attributes) {
  FILE_BASIC_INFO basic = source;
  basic.LastAccessTime.QuadPart = 0;  // 0: as it is
  basic.ChangeTime.QuadPart = 0;
  basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return CopySystem().setFileInformation(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

bool MarkForDeletion(HANDLE h) {
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) !=
         FALSE;
}

// Deletes the temporary copy through its handle, or by its name where the handle cannot.
void Discard(FileHandle& copy, const std::wstring& partial) {
  const bool marked = copy && MarkForDeletion(copy.get());
  copy.reset();
  if (!marked) RemovePartial(partial);
}

// Deletes the copy that has already taken the target's name, through its handle: that
// name may be another file's by the time it could be looked up again. A read-only mark,
// which keeps a file from being deleted, goes first.
void TakeBack(FileHandle& copy, const std::wstring& to) {
  if (!MarkForDeletion(copy.get())) {
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(copy.get(), FileBasicInfo, &basic, sizeof basic);
    if (!MarkForDeletion(copy.get())) {
      copy.reset();
      RemovePartial(to);
      return;
    }
  }
  copy.reset();
}

// A rename through the open handle: no second lookup of the copy, and never replacing.
DWORD RenameOpenFile(HANDLE h, const std::wstring& to, MoveHint* hint = nullptr) {
  std::wstring ownName;
  std::vector<char> ownBuffer;
  std::wstring& name = hint ? hint->longTo : ownName;
  std::vector<char>& buffer = hint ? hint->renameInfo : ownBuffer;
  LongPathInto(to, name);
  const size_t bytes = name.size() * sizeof(wchar_t);
  buffer.assign(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t), 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(bytes);
  std::memcpy(info->FileName, name.c_str(), bytes);
  if (SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())))
    return 0;
  return GetLastError();
}

void ShowPercent(std::atomic<int>* percent, ULONGLONG done, ULONGLONG total) {
  if (percent && total > 0)
    percent->store(static_cast<int>((done < total ? done : total) * 100 / total),
                   std::memory_order_relaxed);
}

// Copies `in` to its end into `out`, a chunk at a time so that a stop cuts it off and the
// progress shows in `percent` (if any). 0, ERROR_REQUEST_ABORTED when stopped, or the error
// and whether it came from the reading side.
DWORD CopyData(HANDLE in, HANDLE out, ULONGLONG total, const std::wstring& from,
               const MoveControl* control, std::atomic<int>* percent, bool& readFailed) {
  std::vector<char> buffer(static_cast<size_t>(total < kCopyChunk ? total + 1 : kCopyChunk));
  ULONGLONG done = 0;
  for (;;) {
    if (control && control->Stopping()) return ERROR_REQUEST_ABORTED;
    DWORD got = 0, put = 0;
    if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      readFailed = true;
      return GetLastError();
    }
    if (got == 0) return 0;
    if (!WriteFile(out, buffer.data(), got, &put, nullptr)) return GetLastError();
    if (put != got) return ERROR_DISK_FULL;
    done += got;
    ShowPercent(percent, done, total);
    if (control && control->copying && done < total) control->copying(from);
  }
}

// The named streams a file system may keep beside a file's data (a download's origin, say),
// copied with it. None where the system lists none, or where the target's volume keeps
// none (a memory stick's, say): there the file goes without them, as the system's copy does.
DWORD CopyOtherStreams(const std::wstring& from, HANDLE copy, const std::wstring& partial,
                       DWORD attributes, const MoveControl* control, bool& readFailed) {
  const std::wstring source = LongPath(from);
  WIN32_FIND_STREAM_DATA stream;
  HANDLE find = FindFirstStreamW(source.c_str(), FindStreamInfoStandard, &stream, 0);
  if (find == INVALID_HANDLE_VALUE) return 0;
  DWORD err = 0, volumeFlags = 0;
  bool flagsRead = false;
  do {
    if (_wcsicmp(stream.cStreamName, L"::$DATA") == 0) continue;
    if (!flagsRead) {
      flagsRead = true;
      if (!GetVolumeInformationByHandleW(copy, nullptr, 0, nullptr, nullptr, &volumeFlags,
                                         nullptr, 0))
        volumeFlags = 0;
    }
    if (!(volumeFlags & FILE_NAMED_STREAMS)) break;
    FileHandle in(CreateFileW((source + stream.cStreamName).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
    if (!in) {
      readFailed = true;
      err = GetLastError();
      break;
    }
    FileHandle out = CreateCopy(partial + stream.cStreamName, attributes);
    if (!out) {
      err = GetLastError();
      break;
    }
    err = CopyData(in.get(), out.get(), static_cast<ULONGLONG>(stream.StreamSize.QuadPart), from,
                   control, nullptr, readFailed);
  } while (err == 0 && FindNextStreamW(find, &stream));
  FindClose(find);
  return err;
}

// What the system's copy tells back as it goes, and what it is answered.
struct SystemCopyProgress {
  const MoveControl* control;
  std::atomic<int>* percent;
  const std::wstring& from;
  DWORD error = 0;
  bool readFailed = false;
};

COPYFILE2_MESSAGE_ACTION CALLBACK OnSystemCopy(const COPYFILE2_MESSAGE* message, PVOID context) {
  auto& progress = *static_cast<SystemCopyProgress*>(context);
  switch (message->Type) {
    case COPYFILE2_CALLBACK_STREAM_STARTED: {
      // Hidden from its first byte, as the program's own copy is; where the system's handle
      // does not allow it, the copy's name alone keeps it apart until it is complete.
      const HANDLE copy = message->Info.StreamStarted.hDestinationFile;
      FILE_BASIC_INFO basic{};
      if (message->Info.StreamStarted.dwStreamNumber == 1 &&
          GetFileInformationByHandleEx(copy, FileBasicInfo, &basic, sizeof basic) &&
          !(basic.FileAttributes & FILE_ATTRIBUTE_HIDDEN)) {
        FILE_BASIC_INFO hidden{};
        hidden.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN;
        SetFileInformationByHandle(copy, FileBasicInfo, &hidden, sizeof hidden);
      }
      break;
    }
    case COPYFILE2_CALLBACK_CHUNK_FINISHED: {
      const auto& chunk = message->Info.ChunkFinished;
      const ULONGLONG done = chunk.uliTotalBytesTransferred.QuadPart;
      const ULONGLONG total = chunk.uliTotalFileSize.QuadPart;
      ShowPercent(progress.percent, done, total);
      if (progress.control && progress.control->copying && done < total)
        progress.control->copying(progress.from);
      break;
    }
    case COPYFILE2_CALLBACK_ERROR: {
      const HRESULT hr = message->Info.Error.hrFailure;
      progress.error = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<DWORD>(hr);
      const COPYFILE2_COPY_PHASE phase = message->Info.Error.CopyPhase;
      progress.readFailed = phase == COPYFILE2_PHASE_PREPARE_SOURCE || phase == COPYFILE2_PHASE_READ_SOURCE;
      return COPYFILE2_PROGRESS_CANCEL;
    }
    default: break;
  }
  if (progress.control && progress.control->Stopping()) return COPYFILE2_PROGRESS_CANCEL;
  return COPYFILE2_PROGRESS_CONTINUE;
}

// The bytes and streams copied by the system onto the temporary name, which it makes and
// never takes when it exists. 0, ERROR_REQUEST_ABORTED when stopped, or the error; on any
// but 0 no copy is left. `copy` is then the copy, open as CreateCopy's is.
DWORD SystemCopy(const std::wstring& from, const std::wstring& partial, const MoveControl* control,
                 FileHandle& copy, bool& readFailed, bool& nameTaken) {
  SystemCopyProgress progress{control, control ? control->percent : nullptr, from};
  COPYFILE2_EXTENDED_PARAMETERS params{};
  params.dwSize = sizeof params;
  params.dwCopyFlags = COPY_FILE_FAIL_IF_EXISTS;
  params.pProgressRoutine = &OnSystemCopy;
  params.pvCallbackContext = &progress;
  const std::wstring target = LongPath(partial);
  const HRESULT hr = CopySystem().copyFile2(LongPath(from).c_str(), target.c_str(), &params);
  DWORD err = 0;
  if (FAILED(hr)) {
    err = HRESULT_FACILITY(hr) == FACILITY_WIN32 ? HRESULT_CODE(hr) : static_cast<DWORD>(hr);
    // A cancel answered to an error ends with the cancel's code: the error is the cause.
    if (err == ERROR_REQUEST_ABORTED && progress.error != 0) err = progress.error;
    readFailed = progress.readFailed;
    nameTaken = IsExistsError(err) && !progress.error;
    // The system deletes what it made on a cancel; a copy cut off otherwise goes here. A
    // name that was taken before the copy is not ours to delete.
    if (!nameTaken) RemovePartial(partial);
    return err;
  }
  // The system gives the copy the source's attributes: a read-only one could not be
  // flushed, and it stays hidden until it is complete.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN);
  copy = OpenCopy(partial);
  if (!copy) {
    err = GetLastError();
    RemovePartial(partial);
  }
  return err;
}

MoveOutcome CopyAcrossVolumes(const std::wstring& from, const std::wstring& to,
                              const MoveControl* control, FileIdentity* copied) {
  // A file at the target is a skip: looked for first, so that no byte is copied for it.
  if (FileExists(to)) return MoveOutcome::TargetExists;
  const bool bySystem = static_cast<bool>(CopySystem().copyFile2);
  FileHandle source = bySystem ? HoldSource(from) : OpenSource(from);
  FILE_BASIC_INFO basic{};
  LARGE_INTEGER size{};
  if (!source || !GetFileInformationByHandleEx(source.get(), FileBasicInfo, &basic, sizeof basic) ||
      !GetFileSizeEx(source.get(), &size))
    throw EInOutError(static_cast<int>(GetLastError()), from);
  const std::wstring partial = PartialCopyName(to);
  if (control && control->beforeCopy) control->beforeCopy(from, partial);
  if (control && control->Stopping()) return MoveOutcome::Stopped;
  const DWORD attrs = basic.FileAttributes;
  std::atomic<int>* percent = control ? control->percent : nullptr;
  FileHandle copy;
  bool readFailed = false;
  DWORD err = 0;
  if (bySystem) {
    if (percent) percent->store(0, std::memory_order_relaxed);
    bool nameTaken = false;
    err = SystemCopy(from, partial, control, copy, readFailed, nameTaken);
    if (err == ERROR_PATH_NOT_FOUND && !readFailed && RemadeTargetFolder(err, to))
      err = SystemCopy(from, partial, control, copy, readFailed, nameTaken);
    if (percent) percent->store(-1, std::memory_order_relaxed);
    if (err == ERROR_REQUEST_ABORTED) return MoveOutcome::Stopped;
    if (err != 0)
      throw readFailed ? EInOutError(static_cast<int>(err), from) : RefusedMove(err, from, to);
  } else {
    copy = CreateCopy(partial, attrs);
    if (!copy && RemadeTargetFolder(GetLastError(), to)) copy = CreateCopy(partial, attrs);
    if (!copy) throw RefusedMove(GetLastError(), from, to);  // a name taken is not ours to delete
    if (percent) percent->store(0, std::memory_order_relaxed);
    err = CopyData(source.get(), copy.get(), static_cast<ULONGLONG>(size.QuadPart), from,
                   control, percent, readFailed);
    if (percent) percent->store(-1, std::memory_order_relaxed);
    if (err == 0) err = CopyOtherStreams(from, copy.get(), partial, attrs, control, readFailed);
  }
  // Flushed before it takes the target's name: a name never stands for a copy not on disk.
  if (err == 0 && !FlushFileBuffers(copy.get())) err = GetLastError();
  // A stop that came during the copy leaves the source as it was and no copy behind.
  if (err == ERROR_REQUEST_ABORTED) {
    Discard(copy, partial);
    return MoveOutcome::Stopped;
  }
  // An encrypted file is never left readable in a copy that is not.
  if (err == 0 && (attrs & FILE_ATTRIBUTE_ENCRYPTED)) {
    FILE_BASIC_INFO made{};
    if (!GetFileInformationByHandleEx(copy.get(), FileBasicInfo, &made, sizeof made) ||
        !(made.FileAttributes & FILE_ATTRIBUTE_ENCRYPTED))
      err = ERROR_ENCRYPTION_FAILED;
  }
  // The source's times and marks, the hidden one gone, before the copy takes its name: a
  // copy that cannot have them is no copy of the file. A read-only mark comes last: a
  // volume may refuse to change a read-only file's other marks.
  const DWORD marks = attrs & kSettableAttributes;
  if (err == 0 && (!SetTimesAndAttributes(copy.get(), basic, marks & ~FILE_ATTRIBUTE_READONLY) ||
                   ((marks & FILE_ATTRIBUTE_READONLY) && !SetTimesAndAttributes(copy.get(), basic, marks))))
    err = GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
  if (err != 0) {
    Discard(copy, partial);
    throw readFailed ? EInOutError(static_cast<int>(err), from) : RefusedMove(err, from, to);
  }
  if ((err = RenameOpenFile(copy.get(), to)) != 0) {
    Discard(copy, partial);
    if (IsExistsError(err) && FileExists(to)) return MoveOutcome::TargetExists;
    if (IsExistsError(err) && DirectoryExists(to)) return MoveOutcome::FolderInTheWay;
    throw EInOutError(static_cast<int>(err), from);
  }
  if (copied && FileIndexOf(copy.get(), copied->id)) {
    copied->attributes = marks;
    copied->stamp = {static_cast<ULONGLONG>(size.QuadPart),
                     static_cast<ULONGLONG>(basic.LastWriteTime.QuadPart)};
  }
  // The source goes only now. A deletion through a handle takes effect when the handle
  // closes, and a volume may quietly refuse it then (a read-only mount): the source is
  // looked for after, and where it stays its copy is taken back, so that the file is
  // never at both places.
  if (bySystem) {
    FileHandle deletion = OpenToDelete(from);
    source.reset();
    source = std::move(deletion);
  }
  const bool marked = source && MarkForDeletion(source.get());
  source.reset();
  DWORD failed = 0;
  if (!marked || FileAttributes(from) != INVALID_FILE_ATTRIBUTES) {
    failed = DeleteSource(from);
    if (failed == ERROR_FILE_NOT_FOUND) failed = 0;  // gone after all
    else if (failed == 0 && FileAttributes(from) != INVALID_FILE_ATTRIBUTES) failed = ERROR_ACCESS_DENIED;
  }
  if (failed != 0) {
    TakeBack(copy, to);
    throw EInOutError(static_cast<int>(failed), from);
  }
  copy.reset();
  return MoveOutcome::Moved;
}

}  // namespace

namespace {
constexpr wchar_t kPartialSuffix[] = L".pathleap-partial";

std::wstring Hex(ULONGLONG v) {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring s;
  do {
    s.insert(s.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v);
  return s;
}
}  // namespace

std::wstring PartialCopyName(const std::wstring& target) {
  static std::atomic<unsigned> counter{0};
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::wstring token = Hex(GetCurrentProcessId()) + L"-" + Hex(Join(now.dwHighDateTime, now.dwLowDateTime)) +
                             L"-" + Hex(++counter);
  const std::wstring folder = ExtractFilePath(target);
  return folder + L"." + target.substr(folder.size()) + L"." + token + kPartialSuffix;
}

DWORD PartialCopyOwner(const std::wstring& path) {
  const std::wstring name = path.substr(ExtractFilePath(path).size());
  const size_t n = sizeof kPartialSuffix / sizeof kPartialSuffix[0] - 1;
  if (name.size() <= n + 1 || name[0] != L'.' ||
      name.compare(name.size() - n, n, kPartialSuffix) != 0)
    return 0;
  // The token before the suffix: three runs of hexadecimal digits joined by "-", the first
  // the process's id.
  const std::wstring rest = name.substr(0, name.size() - n);
  const size_t dot = rest.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return 0;
  int runs = 1;
  size_t digits = 0;
  ULONGLONG pid = 0;
  for (size_t i = dot + 1; i < rest.size(); ++i) {
    const wchar_t c = rest[i];
    const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
    if (c == L'-' && digits > 0) {
      ++runs;
      digits = 0;
    } else if (digit >= 0) {
      ++digits;
      if (runs == 1) pid = pid * 16 + static_cast<ULONGLONG>(digit);
    } else {
      return 0;
    }
  }
  return runs == 3 && digits > 0 && pid > 0 && pid <= MAXDWORD ? static_cast<DWORD>(pid) : 0;
}

bool IsPartialCopyName(const std::wstring& path) { return PartialCopyOwner(path) != 0; }

namespace {

bool KnownToCross(const MoveHint* hint, const std::wstring& from, const std::wstring& to) {
  return hint && hint->crossesVolumes && ExtractFilePath(from) == hint->fromFolder &&
         ExtractFilePath(to) == hint->toFolder;
}

// What a rename's answer means; across volumes the file is copied. `file` (when given) is
// the rename's own handle on the source, closed before a copy opens it again.
MoveOutcome AfterRename(DWORD err, const std::wstring& from, const std::wstring& to,
                        MoveHint* hint, const MoveControl* control, FileIdentity* copied,
                        FileHandle* file) {
  if (err == 0) return MoveOutcome::Moved;
  if (err == ERROR_NOT_SAME_DEVICE) {
    if (hint) {
      hint->crossesVolumes = true;
      hint->fromFolder = ExtractFilePath(from);
      hint->toFolder = ExtractFilePath(to);
    }
    if (file) file->reset();
    return CopyAcrossVolumes(from, to, control, copied);
  }
  if (IsExistsError(err) && FileExists(to)) return MoveOutcome::TargetExists;
  if (IsExistsError(err) && DirectoryExists(to)) return MoveOutcome::FolderInTheWay;
  throw RefusedMove(err, from, to);
}

}  // namespace

MoveOutcome MoveFileWhole(const std::wstring& from, const std::wstring& to, MoveHint* hint,
                          const MoveControl* control, FileIdentity* copied) {
  if (KnownToCross(hint, from, to)) return CopyAcrossVolumes(from, to, control, copied);
  DWORD err = Rename(from, to, hint);
  if (RemadeTargetFolder(err, to)) err = Rename(from, to, hint);
  return AfterRename(err, from, to, hint, control, copied, nullptr);
}

MoveOutcome MoveOpenFile(FileHandle& file, const std::wstring& from, const std::wstring& to,
                         MoveHint* hint, const MoveControl* control) {
  if (KnownToCross(hint, from, to)) {
    file.reset();
    return CopyAcrossVolumes(from, to, control, nullptr);
  }
  DWORD err = RenameOpenFile(file.get(), to, hint);
  if (RemadeTargetFolder(err, to)) err = RenameOpenFile(file.get(), to, hint);
  return AfterRename(err, from, to, hint, control, nullptr, &file);
}

}  // namespace pl
