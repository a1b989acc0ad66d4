#include "platform/fs/identity.h"

#include <atomic>
#include <cstring>

#include "platform/fs/pathtext.h"
#include "platform/handles.h"
#include "platform/numbers.h"
#include "platform/system_functions.h"
#include "rules/pathrules.h"

namespace pl {

namespace {

bool movesChangeNumbers = false, noUniqueNumbers = false, no128BitNumbers = false;
// Once the system has said it does not know the 128-bit class, it is not asked again.
std::atomic<bool> idClassUnknown{false};
thread_local bool narrowNumbers = false;

constexpr int kFileInternalInformation = 6;
constexpr int kFileIdInformation = 59;
// FILE_ID_INFORMATION: the volume's 64-bit serial number and the 128-bit id.
struct IdInformation {
  ULONGLONG volume;
  BYTE id[16];
};
static_assert(sizeof(IdInformation) == 24, "FILE_ID_INFORMATION");

constexpr LONG kStatusInvalidInfoClass = static_cast<LONG>(0xC0000003);
constexpr LONG kStatusNotImplemented = static_cast<LONG>(0xC0000002);

// A file or folder opened only to ask what it is, whatever else has it open.
FileHandle OpenToInspect(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool FinalPathOf(HANDLE h, std::wstring& final) {
  return FinalPathThrough(GetFinalPathNameByHandleW, h, final);
}

// The entry's volume and number as the by-handle information gives them, with its stamp
// and attributes; `number` (when given) is the wider one already asked.
bool VolumeIdentityOf(HANDLE h, FileIdentity& identity, const FileNumber* number = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.id = number ? *number : Number64(Join64(info.nFileIndexHigh, info.nFileIndexLow));
  identity.attributes = info.dwFileAttributes;
  identity.stamp = {Join64(info.nFileSizeHigh, info.nFileSizeLow),
                    FileTimeValue(info.ftLastWriteTime)};
  identity.created = FileTimeValue(info.ftCreationTime);
  identity.finalPath.clear();
  // Some volumes give no serial number, or no unique numbers: equal numbers there are no
  // proof.
  if ((identity.volume == 0 || !identity.id.Unique()) && FinalPathOf(h, identity.finalPath))
    CharUpperBuffW(&identity.finalPath[0], static_cast<DWORD>(identity.finalPath.size()));
  return true;
}

// The 128-bit id; false where the system or the volume does not give it.
bool WideIndexOf(HANDLE h, FileNumber& id) {
  const auto query = System().queryInformationFile;
  if (!query || narrowNumbers || no128BitNumbers || noUniqueNumbers ||
      idClassUnknown.load(std::memory_order_relaxed))
    return false;
  IoStatus io{};
  IdInformation info{};
  const LONG status = query(h, &io, &info, sizeof info, kFileIdInformation);
  if (status < 0) {
    if (status == kStatusInvalidInfoClass || status == kStatusNotImplemented)
      idClassUnknown.store(true, std::memory_order_relaxed);
    return false;
  }
  id = Number128(info.id);
  return true;
}

}  // namespace

FileNumber Number64(ULONGLONG index) {
  return {noUniqueNumbers ? ~0ull : index, 0};
}

FileNumber Number128(const BYTE* id) {
  FileNumber n;
  std::memcpy(&n.low, id, 8);
  std::memcpy(&n.high, id + 8, 8);
  if (noUniqueNumbers) n = {~0ull, ~0ull};
  return n;
}

void MovesChangeNumbersForTesting(bool on) { movesChangeNumbers = on; }
void NoUniqueNumbersForTesting(bool on) { noUniqueNumbers = on; }
void No128BitNumbersForTesting(bool on) {
  no128BitNumbers = on;
  if (!on) idClassUnknown.store(false, std::memory_order_relaxed);
}

bool GetFinalPath(const std::wstring& path, std::wstring& final) {
  FileHandle h = OpenToInspect(path);
  return h && FinalPathOf(h.get(), final);
}

bool GetFinalName(const std::wstring& path, std::wstring& name) {
  std::wstring final;
  if (!GetFinalPath(path, final)) return false;
  final = ExcludeTrailingDelim(final);
  const size_t slash = final.find_last_of(L'\\');
  // "\\?\C:" is a volume's root: no folder name.
  const bool root = slash == std::wstring::npos || final.back() == L':';
  name = root ? std::wstring() : final.substr(slash + 1);
  return true;
}

bool SameEntry(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.id == b.id && a.finalPath == b.finalPath;
}

bool GetEntryIdentity(const std::wstring& path, FileIdentity& identity) {
  FileHandle h = OpenToInspect(path);
  if (!h) return false;
  FileNumber wide;
  return VolumeIdentityOf(h.get(), identity, WideIndexOf(h.get(), wide) ? &wide : nullptr);
}

bool GetFileStamp(const std::wstring& path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  stamp = {Join64(data.nFileSizeHigh, data.nFileSizeLow),
           FileTimeValue(data.ftLastWriteTime)};
  return true;
}

// The file's id on its volume, as the system's file-information call gives it: 128 bits
// where it can, else the file index; either without asking the volume for its serial
// number as the by-handle information does (which costs a round trip to the volume's
// driver). A volume that refuses the wide class costs a second call.
bool FileIndexOf(HANDLE h, FileNumber& id) {
  if (WideIndexOf(h, id)) return true;
  const auto query = System().queryInformationFile;
  IoStatus io{};
  LARGE_INTEGER index{};
  if (!query || query(h, &io, &index, sizeof index, kFileInternalInformation) < 0) return false;
  id = Number64(static_cast<ULONGLONG>(index.QuadPart));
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
  identity.created = static_cast<ULONGLONG>(basic.CreationTime.QuadPart);
  return true;
}

bool IsEntry(const std::wstring& path, const FileIdentity& identity) {
  FileHandle h = OpenToInspect(path);
  if (!h) return false;
  FileNumber number;
  const bool numbered = FileIndexOf(h.get(), number);
  if (numbered && number != identity.id) return false;
  FileIdentity here;
  return VolumeIdentityOf(h.get(), here, numbered ? &number : nullptr) &&
         SameEntry(here, identity);
}

namespace {
FileHandle OpenEntryItself(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}
}  // namespace

bool GetFileIdentity(const std::wstring& path, FileIdentity& identity) {
  FileHandle h = OpenEntryItself(path);
  return h && IdentityOf(h.get(), identity);
}

bool GetFileNumber(const std::wstring& path, FileNumber& id) {
  FileHandle h = OpenEntryItself(path);
  return h && FileIndexOf(h.get(), id);
}

bool GetVolumeSerial(const std::wstring& folder, DWORD& serial) {
  FileHandle h = OpenToInspect(folder);
  BY_HANDLE_FILE_INFORMATION info;
  if (!h || !GetFileInformationByHandle(h.get(), &info)) return false;
  serial = info.dwVolumeSerialNumber;
  return true;
}

VolumeRules GetVolumeRules(const std::wstring& folder) {
  VolumeRules rules;
  FileHandle h = OpenToInspect(folder);
  wchar_t name[MAX_PATH + 1] = {};
  if (h && GetVolumeInformationByHandleW(h.get(), nullptr, 0, nullptr, nullptr, nullptr, name,
                                         MAX_PATH + 1)) {
    auto is = [&](const wchar_t* fs) {
      return CompareStringOrdinal(name, -1, fs, -1, TRUE) == CSTR_EQUAL;
    };
    // "FAT" also names FAT12 and FAT16.
    const bool fat = is(L"FAT") || is(L"FAT32") || is(L"exFAT");
    rules.movesKeepNumbers = !fat;
    rules.numbersFit64 = fat || is(L"NTFS");
  }
  if (movesChangeNumbers) rules.movesKeepNumbers = false;
  return rules;
}

NarrowNumbersScope::NarrowNumbersScope(bool narrow) : was_(narrowNumbers) { narrowNumbers = narrow; }
NarrowNumbersScope::~NarrowNumbersScope() { narrowNumbers = was_; }
bool NarrowNumbers() { return narrowNumbers; }

}  // namespace pl
