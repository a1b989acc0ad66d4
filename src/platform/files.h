// The file-system calls of the program, on UTF-16 paths. A path of 260 characters or more
// reaches Windows in its \\?\ form, so trees of any depth can be handled.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace pl {

// The form a path reaches the system in. A full path already in its normal form (no "." or
// ".." parts, no "/") gets the \\?\ (or \\?\UNC\) prefix whatever its length, so that a
// name ending in a dot or a space is taken as it is; other paths of MAX_PATH characters or
// more are made full first; shorter ones stay as they are.
std::wstring LongPath(const std::wstring& path);
// The same into `out`, whose room a caller moving many files keeps.
void LongPathInto(const std::wstring& path, std::wstring& out);
std::wstring FullPath(const std::wstring& path);

// INVALID_FILE_ATTRIBUTES when the attributes cannot be read.
DWORD FileAttributes(const std::wstring& path);
// The attributes of an entry as its folder lists them: a link that leads nowhere has them
// too. INVALID_FILE_ATTRIBUTES when there is no such entry.
DWORD EntryAttributes(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// An entry that is not a folder.
bool FileExists(const std::wstring& path);
// One level, with default security.
bool CreateFolder(const std::wstring& path);
// The creation walk: each missing level, outermost first; false when a creation failed.
// An empty path raises EInOutError "ディレクトリを作成できません".
bool ForceDirectories(const std::wstring& path);
// Makes a folder whose parent usually exists, in one call when it does or when the folder
// is already there; otherwise as ForceDirectories. 0 when the folder is there afterwards,
// else why it could not be made.
// Each folder it made is added to `made`, outermost first.
DWORD EnsureFolder(const std::wstring& path, std::vector<std::wstring>* made = nullptr);

// A folder or file by identity: two spellings, links and short names of one folder give
// the same identity.
struct FileId {
  DWORD volume = 0, high = 0, low = 0;
  // Where the volume gives no serial number, the entry's final path tells volumes apart.
  std::wstring finalPath;
  bool operator==(const FileId& o) const {
    return volume == o.volume && high == o.high && low == o.low && finalPath == o.finalPath;
  }
};
// False when the entry cannot be opened.
bool GetFileId(const std::wstring& path, FileId& id);
// Whether the entry at `path` is the one `id` names. Most entries are told apart by their
// file number alone, asked without the volume's serial number (which costs a round trip).
bool IsEntry(const std::wstring& path, const FileId& id);
// The name a folder has in its parent once links and short names are resolved (empty for a
// volume's root); false when the entry cannot be opened or its path not read.
bool GetFinalName(const std::wstring& path, std::wstring& name);
// Two names of entries in one folder that the file system takes for the same name.
bool SameFileName(const std::wstring& a, const std::wstring& b);

// What a file's listing says of its content: a moved file that still has both is taken to
// be the file that was moved.
struct FileStamp {
  ULONGLONG size = 0, written = 0;  // bytes; last write, in 100 ns since 1601
  bool operator==(const FileStamp& o) const { return size == o.size && written == o.written; }
};
// False when the entry cannot be read.
bool GetFileStamp(const std::wstring& path, FileStamp& stamp);

// Which file an entry is on its volume, and what it holds: the file's id, which a rename on
// one volume keeps, with its stamp and attributes.
struct FileIdentity {
  DWORD attributes = 0;
  ULONGLONG id = 0;
  FileStamp stamp;
};
// The entry itself, a link not followed; false when it cannot be opened.
bool GetFileIdentity(const std::wstring& path, FileIdentity& identity);
// The serial number of the volume a folder is on; false when it cannot be asked. Asking
// costs: it is asked once per folder a job starts from, not per file.
bool GetVolumeSerial(const std::wstring& folder, DWORD& serial);
// A full path the system takes as it is: a drive letter or a share, no "/", no "." or ".."
// part, no empty part but the last, no device or \\?\ form.
bool IsNormalFullPath(const std::wstring& path);

struct DirEntry {
  std::wstring name;
  DWORD attributes = 0;
  FileStamp stamp;
  ULONGLONG id = 0;  // the file's id on its volume
  bool IsFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
  bool IsHiddenOrSystem() const {
    return attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  // A symbolic link, junction or mount point.
  bool IsLink() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
  bool IsDotName() const { return !name.empty() && name[0] == L'.'; }
};

// One listing of a folder (given with its trailing separator); closed when it goes out of
// scope.
// Tests list as on a volume that knows only the documented class with short names.
void ListWithShortNamesForTesting(bool on);
class DirListing {
 public:
  explicit DirListing(const std::wstring& folder);
  bool Next(DirEntry& entry);
  // Why the folder could not be listed; 0 when it could, or when it is gone.
  DWORD Error() const { return error_; }

 private:
  bool Fill();
  FileHandle folder_;
  // Listed by the class that carries the short names: the volume knows no other.
  bool withShortNames_ = false;
  bool started_ = false;
  // Entries as the system lists them, aligned for them; not cleared, as the system fills it.
  std::unique_ptr<LONGLONG[]> buffer_;
  size_t next_ = 0;
  bool more_ = false;
  DWORD error_ = 0;
};

// What one move teaches the next: files of one folder moved into one folder all cross volumes
// once one has, and for them the rename that would fail is not tried again.
struct MoveHint {
  bool crossesVolumes = false;
  std::wstring fromFolder, toFolder;
  // The paths each rename is given, built in room kept from the move before.
  std::wstring longFrom, longTo;
  std::vector<char> renameInfo;
};

// What a move running on a worker thread is told and tells back.
struct MoveControl {
  // Set from another thread to stop: a copy in flight is cut off and its temporary copy
  // deleted. Read and written only through the Interlocked calls.
  volatile LONG* stop = nullptr;
  // How far the copy across volumes in hand has come, in percent; -1 while none runs.
  std::atomic<int>* percent = nullptr;
  // Called just before a copy across volumes starts, with the name of its temporary copy.
  std::function<void(const std::wstring& from, const std::wstring& partial)> beforeCopy;
  // Called during such a copy, after each part of the file but the last.
  std::function<void(const std::wstring& from)> copying;
  bool Stopping() const { return stop && InterlockedCompareExchange(stop, 0, 0) != 0; }
};

// The calls a copy across volumes makes that only Windows itself can show: the system's
// copy, and setting the copy's times and attributes. The real ones are found at run time;
// tests put doubles that keep their contracts in their place.
struct CopyCalls {
  // CopyFile2 (Windows 8 and later); empty where the system has none, and the program
  // copies the bytes itself.
  std::function<HRESULT(PCWSTR from, PCWSTR to, COPYFILE2_EXTENDED_PARAMETERS* params)> copyFile2;
  std::function<BOOL(HANDLE file, FILE_INFO_BY_HANDLE_CLASS what, void* info, DWORD size)>
      setFileInformation;
};
const CopyCalls& CopySystem();
// nullptr puts the system's calls back. Set only while no move runs.
void SetCopyCalls(const CopyCalls* calls);

// FolderInTheWay: a folder stands where the file would go; nothing was moved.
enum class MoveOutcome { Moved, TargetExists, FolderInTheWay, Stopped };

// Moves a file whole or not at all, never replacing one. On one volume: one rename. Onto
// another: a hidden temporary copy beside the target (made by the system's copy where it
// has one), flushed, given the source's times and attributes, renamed into place, and only
// then the source deleted; a source that will not go takes its copy back. A file at the target gives TargetExists, with no byte
// copied; a stop during a copy gives Stopped, with the source untouched and no copy left.
// Every other failure raises EInOutError naming the file, and leaves nothing new under the
// target's name.
// Across volumes, `copied` (when given) gets the identity of the copy now at the target.
MoveOutcome MoveFileWhole(const std::wstring& from, const std::wstring& to,
                          MoveHint* hint = nullptr, const MoveControl* control = nullptr,
                          FileIdentity* copied = nullptr);

// A file opened to be moved as the very file it is: `identity` is read through the handle
// the move then renames through, so nothing can take its place in between. 0, or why it
// could not be opened or read. A link is opened as itself, a folder as a folder.
DWORD OpenFileToMove(const std::wstring& path, FileHandle& file, FileIdentity& identity,
                     MoveHint* hint);
// The file so opened moved as MoveFileWhole moves `from`; across volumes the handle is
// closed and the file copied.
MoveOutcome MoveOpenFile(FileHandle& file, const std::wstring& from, const std::wstring& to,
                         MoveHint* hint, const MoveControl* control);

// The name of the temporary copy of a move across volumes: hidden beside the target, and
// unique to this move, so that it never meets a file the program did not make.
std::wstring PartialCopyName(const std::wstring& target);
// A name PartialCopyName could have given, and the process it gave it to (0: no such name).
bool IsPartialCopyName(const std::wstring& path);
DWORD PartialCopyOwner(const std::wstring& path);

}  // namespace pl
