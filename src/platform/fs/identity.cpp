#include "platform/fs/identity.h"

#include "platform/fs/pathtext.h"
#include "platform/handles.h"
#include "platform/numbers.h"
#include "platform/system_functions.h"
#include "rules/pathrules.h"

namespace pl {

namespace {

// A file or folder opened only to ask what it is, whatever else has it open.
FileHandle OpenToInspect(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool FinalPathOf(HANDLE h, std::wstring& final) {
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

// The entry's volume and number as the by-handle information gives them, with its stamp
// and attributes.
bool VolumeIdentityOf(HANDLE h, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.id = {Join64(info.nFileIndexHigh, info.nFileIndexLow), 0};
  identity.attributes = info.dwFileAttributes;
  identity.stamp = {Join64(info.nFileSizeHigh, info.nFileSizeLow),
                    FileTimeValue(info.ftLastWriteTime)};
  identity.finalPath.clear();
  // Some volumes give no serial number: equal file numbers on two of them are no proof.
  if (identity.volume == 0 && FinalPathOf(h, identity.finalPath))
    CharUpperBuffW(&identity.finalPath[0], static_cast<DWORD>(identity.finalPath.size()));
  return true;
}

}  // namespace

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

bool SameEntry(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.id == b.id && a.finalPath == b.finalPath;
}

bool GetEntryIdentity(const std::wstring& path, FileIdentity& identity) {
  FileHandle h = OpenToInspect(path);
  return h && VolumeIdentityOf(h.get(), identity);
}

bool GetFileStamp(const std::wstring& path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) return false;
  stamp = {Join64(data.nFileSizeHigh, data.nFileSizeLow),
           FileTimeValue(data.ftLastWriteTime)};
  return true;
}

// The file's id on its volume, as the system's file-information call gives it: the same
// number as the file index, without asking the volume for its serial number as the
// by-handle information does (which costs a round trip to the volume's driver).
bool FileIndexOf(HANDLE h, FileNumber& id) {
  const auto query = System().queryInformationFile;
  constexpr int kFileInternalInformation = 6;
  IoStatus io{};
  LARGE_INTEGER index{};
  if (!query || query(h, &io, &index, sizeof index, kFileInternalInformation) < 0) return false;
  id = {static_cast<ULONGLONG>(index.QuadPart), 0};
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

bool IsEntry(const std::wstring& path, const FileIdentity& identity) {
  FileHandle h = OpenToInspect(path);
  if (!h) return false;
  FileNumber number;
  if (FileIndexOf(h.get(), number) && number != identity.id) return false;
  FileIdentity here;
  return VolumeIdentityOf(h.get(), here) && SameEntry(here, identity);
}

bool GetFileIdentity(const std::wstring& path, FileIdentity& identity) {
  FileHandle h(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr));
  return h && IdentityOf(h.get(), identity);
}

bool GetVolumeSerial(const std::wstring& folder, DWORD& serial) {
  FileHandle h = OpenToInspect(folder);
  BY_HANDLE_FILE_INFORMATION info;
  if (!h || !GetFileInformationByHandle(h.get(), &info)) return false;
  serial = info.dwVolumeSerialNumber;
  return true;
}

}  // namespace pl
