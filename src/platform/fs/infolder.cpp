#include "platform/fs/infolder.h"

#include <vector>

#include "platform/fs/move.h"
#include "platform/fs/pathtext.h"
#include "platform/system_functions.h"
#include "rules/pathrules.h"

namespace pl {

namespace {

// The native calls' own shapes (UNICODE_STRING, OBJECT_ATTRIBUTES): a name and the folder it
// is looked up in.
struct NativeName {
  USHORT length, maximumLength;
  const wchar_t* buffer;
};
struct NativeObject {
  ULONG length;
  HANDLE root;
  NativeName* name;
  ULONG attributes;
  void* security;
  void* quality;
};
constexpr ULONG kCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE, as the Win32 calls ask
constexpr ULONG kOpenExisting = 1, kCreateNew = 2, kOpenOrCreate = 3;  // FILE_OPEN, _CREATE, _OPEN_IF
constexpr ULONG_PTR kCreated = 2;                                      // FILE_CREATED
constexpr ULONG kDirectory = 0x1;                                      // FILE_DIRECTORY_FILE
constexpr ULONG kNonDirectory = 0x40, kSynchronous = 0x20, kSequentialOnly = 0x4,
                kOpenLink = 0x00200000;  // FILE_OPEN_REPARSE_POINT
constexpr int kRenameInformation = 10;     // FileRenameInformation

// The target's folder: files are made in it, and no other program renames or deletes it
// meanwhile. The source's shares everything.
constexpr DWORD kTargetAccess = FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | SYNCHRONIZE;
constexpr DWORD kTargetShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A name too long for the native string is refused as the path would be.
bool InFolder(HANDLE folder, const std::wstring& name, NativeName& native, NativeObject& object) {
  if (name.empty() || name.size() * sizeof(wchar_t) > 0xFFF0) return false;
  native = {static_cast<USHORT>(name.size() * sizeof(wchar_t)),
            static_cast<USHORT>(name.size() * sizeof(wchar_t)), name.c_str()};
  object = {sizeof object, folder, &native, kCaseInsensitive, nullptr, nullptr};
  return true;
}

// A folder as it is opened: a root keeps its backslash ("C:" alone is the drive's current
// folder), any other folder loses it.
std::wstring Opened(const std::wstring& folder) {
  return folder.size() > 3 ? ExcludeTrailingDelim(folder) : folder;
}

DWORD ErrorOf(LONG status) {
  const auto toError = System().statusToError;
  const DWORD err = toError ? toError(status) : 0;
  return err ? err : static_cast<DWORD>(ERROR_GEN_FAILURE);
}

}  // namespace

HANDLE MoveFolders::Hold(Held& held, const std::wstring& path, bool target) {
  const size_t length = FilePathLength(path);
  if (held.folder.size() == length && path.compare(0, length, held.folder) == 0)
    return held.handle.get();
  const SystemFunctions& system = System();
  held.handle.reset();
  held.folder.assign(path, 0, length);
  if (!system.createFile || !system.setInformationFile || length == 0)
    return nullptr;
  const DWORD access = target ? kTargetAccess : FILE_LIST_DIRECTORY | FILE_TRAVERSE | SYNCHRONIZE;
  const DWORD share = target ? kTargetShare : kShareAll;
  held.handle.reset(CreateFileW(LongPath(Opened(held.folder)).c_str(), access, share, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return held.handle.get();
}

bool MoveFolders::MakeTarget(const std::wstring& folder, bool& made) {
  const auto create = System().createFile;
  const std::wstring dos = LongPath(Opened(folder));
  if (!create || dos.compare(0, 4, L"\\\\?\\") != 0) return false;
  // The \\?\ form names the same entry to the native call as \??\.
  const std::wstring native = L"\\??\\" + dos.substr(4);
  NativeName name;
  NativeObject object;
  if (!InFolder(nullptr, native, name, object)) return false;
  IoStatus io{};
  HANDLE h = nullptr;
  const LONG status =
      create(&h, kTargetAccess, &object, &io, nullptr, FILE_ATTRIBUTE_NORMAL, kTargetShare,
             kOpenOrCreate, kDirectory | kSynchronous, nullptr, 0);
  if (status < 0) return false;
  made = io.information == kCreated;
  target_.handle.reset(h);
  target_.folder = folder;
  return true;
}

DWORD CreateInFolder(HANDLE folder, const std::wstring& name, DWORD access, DWORD share,
                     DWORD attributes, FileHandle& file) {
  NativeName native;
  NativeObject object;
  if (!InFolder(folder, name, native, object)) return ERROR_FILENAME_EXCED_RANGE;
  IoStatus io{};
  HANDLE h = nullptr;
  // As CreateFileW asks: synchronous, and the right to read the file's attributes.
  const LONG status = System().createFile(
      &h, access | SYNCHRONIZE | FILE_READ_ATTRIBUTES, &object, &io, nullptr, attributes, share,
      kCreateNew, kNonDirectory | kSynchronous | kSequentialOnly, nullptr, 0);
  if (status < 0) return ErrorOf(status);
  file.reset(h);
  return 0;
}

DWORD RenameIntoFolder(HANDLE file, HANDLE folder, const std::wstring& name) {
  std::vector<char> buffer;
  FILE_RENAME_INFO* info = movestep::RenameInfo(buffer, name, folder);
  IoStatus io{};
  const LONG status = System().setInformationFile(file, &io, info,
                                                  static_cast<ULONG>(buffer.size()),
                                                  kRenameInformation);
  return status < 0 ? ErrorOf(status) : 0;
}

DWORD AttributesInFolder(HANDLE folder, const std::wstring& name) {
  NativeName native;
  NativeObject object;
  if (!InFolder(folder, name, native, object)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return INVALID_FILE_ATTRIBUTES;
  }
  // Opened, not asked by name alone: the entry itself, a link not followed, sharing all. A
  // name that is not there costs no more than the lookup.
  IoStatus io{};
  HANDLE h = nullptr;
  const LONG status = System().createFile(
      &h, FILE_READ_ATTRIBUTES | SYNCHRONIZE, &object, &io, nullptr, 0,
      kShareAll, kOpenExisting,
      kSynchronous | kOpenLink, nullptr, 0);
  if (status < 0) {
    SetLastError(ErrorOf(status));
    return INVALID_FILE_ATTRIBUTES;
  }
  const FileHandle entry(h);
  FILE_BASIC_INFO info{};
  if (!GetFileInformationByHandleEx(entry.get(), FileBasicInfo, &info, sizeof info))
    return INVALID_FILE_ATTRIBUTES;
  return info.FileAttributes;
}

}  // namespace pl
