#include "platform/fs/copy.h"

#include <atomic>
#include <vector>

#include "platform/fs/copy_bytes.h"
#include "platform/fs/folders.h"
#include "platform/fs/infolder.h"
#include "platform/fs/partial.h"
#include "platform/fs/pathtext.h"
#include "platform/system_functions.h"
#include "rules/pathrules.h"

namespace pl {

using namespace movestep;
using namespace copybytes;

namespace {

const CopyCalls* g_copyCalls = nullptr;

CopyCalls SystemCopyCalls() {
  CopyCalls calls;
  if (const auto copyFile2 = System().copyFile2) calls.copyFile2 = copyFile2;
  calls.setFileInformation = &SetFileInformationByHandle;
  calls.finalPath = &GetFinalPathNameByHandleW;
  return calls;
}

}  // namespace

CopyCalls CopySystem() { return g_copyCalls ? *g_copyCalls : SystemCopyCalls(); }

void SetCopyCalls(const CopyCalls* calls) { g_copyCalls = calls; }

namespace {

// What a file may be given back once its copy is in place; the rest the volume decides.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The source, opened once for the whole move: read through it (the program's own copy),
// deleted through it, and kept closed to writers while it is copied. A link is opened as
// itself, never followed. `held`: nor may another program rename or delete it meanwhile, so
// that only a rename of a folder above it can take it from its name. The system's copy opens
// it again by its name, and a handle that was checked before (undo's, which shares deletion)
// is opened again as the same file with no name lookup: both need deletion shared.
FileHandle OpenSource(const std::wstring& from, bool held, bool bySystem, HANDLE checked,
                      bool keep) {
  // A source that stays needs no right to delete it: it may lie on a read-only volume.
  const DWORD access =
      (bySystem ? FILE_READ_ATTRIBUTES | SYNCHRONIZE : GENERIC_READ) | (keep ? 0 : DELETE);
  const DWORD share = FILE_SHARE_READ | (held ? 0 : FILE_SHARE_DELETE);
  const DWORD flags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN;
  if (checked) return FileHandle(ReOpenFile(checked, access, share, flags));
  return FileHandle(CreateFileW(LongPath(from).c_str(), access, share, nullptr, OPEN_EXISTING,
                                flags, nullptr));
}

// A name looked up only to ask which file it leads to: the entry itself, a link not followed.
FileHandle OpenName(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// The target's folder, held for the files of the move that go there (null: go by the path).
HANDLE TargetFolder(const MoveControl* control, const std::wstring& to) {
  return control && control->folders ? control->folders->TargetOf(to) : nullptr;
}

// Whether a file (not a folder) has the target's name.
bool TargetTaken(const MoveControl* control, const std::wstring& to) {
  if (const HANDLE folder = TargetFolder(control, to)) {
    const DWORD attributes = AttributesInFolder(folder, ExtractFileName(to));
    if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return false;
  }
  return FileExists(to);  // an entry in use can refuse its attributes; its listing tells
}

// The complete copy renamed to the target's name, never replacing: inside the held target
// folder where there is one (one that fails for another reason than a name taken is let go,
// and the rename goes by the path).
DWORD RenameCopyIntoPlace(const MoveControl* control, HANDLE copy, const std::wstring& to) {
  if (const HANDLE folder = TargetFolder(control, to)) {
    const DWORD err = RenameIntoFolder(copy, folder, ExtractFileName(to));
    if (err == 0 || IsExistsError(err)) return err;
    control->folders->ForgetTarget();
  }
  return RenameOpenFile(copy, to);
}

// Whether an entry still has the source's name, once the source was deleted: looked up in
// the source's folder where it is held.
bool SourceNameTaken(const MoveControl* control, const std::wstring& from) {
  if (control && control->folders)
    if (const HANDLE folder = control->folders->SourceOf(from))
      return AttributesInFolder(folder, ExtractFileName(from)) != INVALID_FILE_ATTRIBUTES;
  return FileAttributes(from) != INVALID_FILE_ATTRIBUTES;
}

bool SetTimesAndAttributes(const CopyCalls& calls, HANDLE h, const FILE_BASIC_INFO& source,
                           DWORD attributes) {
  FILE_BASIC_INFO basic = source;
  basic.LastAccessTime.QuadPart = 0;  // 0: as it is
  basic.ChangeTime.QuadPart = 0;
  basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return calls.setFileInformation(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// Where the system has it (Windows 10), the name goes at once, whoever else has the file
// open; elsewhere the file goes as its last handle closes. Asked on each call: a volume
// that lacks it answers so at once.
bool MarkForDeletion(HANDLE h) {
  constexpr auto kDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (SetFileInformationByHandle(h, kDispositionInfoEx, &now, sizeof now)) return true;
  const DWORD err = GetLastError();
  if (err != ERROR_INVALID_PARAMETER && err != ERROR_NOT_SUPPORTED && err != ERROR_INVALID_FUNCTION)
    return false;
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition) !=
         FALSE;
}

bool SetAttributesThrough(HANDLE h, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // times 0: as they are
  basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// The path a file has now, as the system gives it through a handle: links and short names
// resolved, beginning with its volume (its drive, or the folder it is mounted at). Two names
// of one path lead to one entry on one volume. False when it cannot be read.
bool FinalPath(const CopyCalls& calls, HANDLE h, std::wstring& path) {
  return FinalPathThrough(calls.finalPath, h, path);
}

// Where a file is: the path it has now, volume included, or, where the volume cannot give
// paths, the volume's serial number.
struct FilePlace {
  std::wstring path;
  DWORD volume = 0;
  bool Read(const CopyCalls& calls, HANDLE h) {
    if (FinalPath(calls, h, path)) return true;
    path.clear();
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    volume = info.dwVolumeSerialNumber;
    return true;
  }
  bool operator==(const FilePlace& o) const { return path == o.path && volume == o.volume; }
};

// Whether the name leads to that file: the same number, where the file was when it was
// opened (two names of one path lead to one entry on one volume).
bool NameLeadsTo(const CopyCalls& calls, const std::wstring& name, const FileNumber& id,
                 const FilePlace& place) {
  FileHandle named = OpenName(name);
  FileNumber there;
  FilePlace now;
  return named && FileIndexOf(named.get(), there) && there == id &&
         now.Read(calls, named.get()) && now == place;
}

// Deletes the temporary copy through its handle, or by its name where the handle cannot.
void Discard(FileHandle& copy, const std::wstring& partial) {
  const bool marked = copy && MarkForDeletion(copy.get());
  copy.reset();
  if (!marked) RemovePartial(partial);
}

// Deletes the copy that has already taken the target's name, through its handle: that
// name may be another file's by the time it could be looked up again. A read-only mark,
// which keeps a file from being deleted, goes first. A copy that will not go stays: the
// file is then at both places, never at none.
void TakeBack(FileHandle& copy) {
  if (!MarkForDeletion(copy.get()) && SetAttributesThrough(copy.get(), FILE_ATTRIBUTE_NORMAL))
    MarkForDeletion(copy.get());
  copy.reset();
}

// The source as the copy found it, held open while it is copied.
struct CopySource {
  FileHandle handle;
  FILE_BASIC_INFO basic{};
  FileIdentity identity;  // as the walk knows files: id (its number), size and last write
  FilePlace place;        // where it was opened; where it is now, once that was asked
  bool held = false;      // opened with its deletion not shared (OpenSource)
};

// The bytes and streams onto the temporary name, by the system's copy where it has one.
// 0, ERROR_REQUEST_ABORTED when stopped, or the error; a name already taken is never
// deleted as a copy of ours.
DWORD CopyContent(const CopyCalls& calls, const CopySource& source, const std::wstring& from,
                  const std::wstring& to, const std::wstring& partial,
                  const MoveControl* control, FileHandle& copy, bool& readFailed) {
  const DWORD attrs = source.basic.FileAttributes;
  std::atomic<int>* percent = control ? control->percent : nullptr;
  DWORD err = 0;
  if (calls.copyFile2) {
    if (percent) percent->store(0, std::memory_order_relaxed);
    bool nameTaken = false;
    err = SystemCopy(calls, from, partial, control, copy, readFailed, nameTaken);
    if (err == ERROR_PATH_NOT_FOUND && !readFailed && RemadeTargetFolder(err, to))
      err = SystemCopy(calls, from, partial, control, copy, readFailed, nameTaken);
    if (percent) percent->store(-1, std::memory_order_relaxed);
    return err;
  }
  if (const HANDLE folder = TargetFolder(control, to)) {
    copy = CreateCopy(partial, attrs, folder);
    // A name taken is not ours; a folder that failed otherwise is let go for the path.
    if (!copy && !IsExistsError(GetLastError())) control->folders->ForgetTarget();
  }
  if (!copy && !IsExistsError(GetLastError())) copy = CreateCopy(partial, attrs);
  if (!copy && RemadeTargetFolder(GetLastError(), to)) copy = CreateCopy(partial, attrs);
  if (!copy) throw RefusedMove(GetLastError(), from, to);  // a name taken is not ours to delete
  if (percent) percent->store(0, std::memory_order_relaxed);
  err = CopyData(source.handle.get(), copy.get(), source.identity.stamp.size, from, control,
                 percent, readFailed);
  if (percent) percent->store(-1, std::memory_order_relaxed);
  if (err == 0) err = CopyOtherStreams(from, copy.get(), partial, attrs, control, readFailed);
  return err;
}

// The copy made ready to take the target's name: on disk, as encrypted as its source, with
// the source's times and marks and no longer hidden. 0 or why it cannot be.
DWORD FinishCopy(const CopyCalls& calls, HANDLE copy, const FILE_BASIC_INFO& basic) {
  // Flushed before it takes the target's name: a name never stands for a copy not on disk.
  if (!FlushFileBuffers(copy)) return GetLastError();
  const DWORD attrs = basic.FileAttributes;
  // An encrypted file is never left readable in a copy that is not.
  if (attrs & FILE_ATTRIBUTE_ENCRYPTED) {
    FILE_BASIC_INFO made{};
    if (!GetFileInformationByHandleEx(copy, FileBasicInfo, &made, sizeof made) ||
        !(made.FileAttributes & FILE_ATTRIBUTE_ENCRYPTED))
      return ERROR_ENCRYPTION_FAILED;
  }
  // A copy that cannot have the source's times and marks is no copy of the file. A
  // read-only mark comes last: a volume may refuse to change a read-only file's other marks.
  const DWORD marks = attrs & kSettableAttributes;
  if (!SetTimesAndAttributes(calls, copy, basic, marks & ~FILE_ATTRIBUTE_READONLY) ||
      ((marks & FILE_ATTRIBUTE_READONLY) && !SetTimesAndAttributes(calls, copy, basic, marks)))
    return GetLastError() ? GetLastError() : ERROR_ACCESS_DENIED;
  return 0;
}

// The source deleted through its handle alone, so that only the file copied can go. A
// read-only mark, which keeps a file from being deleted, goes first, and comes back when the
// file stays: through the same file opened again for the right to change it (asked for only
// here, as a volume mounted read-only refuses it at the open), or, where the system refuses
// that right on a read-only file (Wine), through the source's own handle. 0, or why it could
// not be marked.
DWORD DeleteThrough(HANDLE h, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return MarkForDeletion(h) ? 0 : GetLastError();
  FileHandle marks(ReOpenFile(h, FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              FILE_FLAG_OPEN_REPARSE_POINT));
  const HANDLE through = marks ? marks.get() : h;
  if (!SetAttributesThrough(through, attributes & ~FILE_ATTRIBUTE_READONLY)) return GetLastError();
  if (MarkForDeletion(h)) return 0;
  const DWORD err = GetLastError();
  SetAttributesThrough(through, attributes);
  return err ? err : static_cast<DWORD>(ERROR_ACCESS_DENIED);
}

// What the copy needs of the source, each asked once: its times and attributes, its size and
// its number, which make its identity as well.
bool ReadSource(CopySource& source) {
  const HANDLE h = source.handle.get();
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &source.basic, sizeof source.basic) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) ||
      !FileIndexOf(h, source.identity.id))
    return false;
  source.identity.stamp = {static_cast<ULONGLONG>(standard.EndOfFile.QuadPart),
                           static_cast<ULONGLONG>(source.basic.LastWriteTime.QuadPart)};
  return true;
}

// Its size and last write now, through the handle (its number cannot change).
bool StampNow(HANDLE h, FileStamp& stamp) {
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard))
    return false;
  stamp = {static_cast<ULONGLONG>(standard.EndOfFile.QuadPart),
           static_cast<ULONGLONG>(basic.LastWriteTime.QuadPart)};
  return true;
}

// Whether the name still leads to the source. A file held against renames keeps its own
// name: where the path it has now is the name itself, as the system spells it (no link,
// short name or other case on the way), no folder above it was renamed, and nothing more is
// asked. Otherwise the name is opened and asked which file it leads to.
bool StillAtName(const CopyCalls& calls, CopySource& source, const std::wstring& from) {
  if (source.held) {
    if (!source.place.Read(calls, source.handle.get())) return false;
    if (!source.place.path.empty() && source.place.path == LongPath(from)) return true;
  }
  return NameLeadsTo(calls, from, source.identity.id, source.place);
}

// The source goes only once its copy has the target's name, and only while its name still
// leads to the file copied, unchanged: a file renamed aside and replaced meanwhile is
// never deleted, and its copy is taken back (Replaced). A deletion through a handle may take
// effect only as the handle closes, and a volume may quietly refuse it then (a read-only
// mount): where the file is still at its name afterwards its copy is taken back too, so
// that the file is never at both places.
// How the name is known to lead to the source before its deletion: asked now as StillAtName
// asks it; known already, its folder having been found where the name says; or asked of the
// name itself, the path the file has now not being trusted to tell.
enum class NameCheck { Now, FolderAtName, ByName };

bool NameStillLeads(const CopyCalls& calls, CopySource& source, const std::wstring& from,
                    NameCheck check) {
  switch (check) {
    case NameCheck::FolderAtName: return true;
    case NameCheck::ByName:
      return source.place.Read(calls, source.handle.get()) &&
             NameLeadsTo(calls, from, source.identity.id, source.place);
    case NameCheck::Now: break;
  }
  return StillAtName(calls, source, from);
}

MoveOutcome RemoveSource(const CopyCalls& calls, CopySource& source, const std::wstring& from,
                         FileHandle& copy, const MoveControl* control,
                         NameCheck check = NameCheck::Now) {
  FileStamp now;
  if (!StampNow(source.handle.get(), now) || !(now == source.identity.stamp) ||
      !NameStillLeads(calls, source, from, check)) {
    TakeBack(copy);
    return MoveOutcome::Replaced;
  }
  DWORD failed = DeleteThrough(source.handle.get(), source.basic.FileAttributes);
  source.handle.reset();
  if (!failed && SourceNameTaken(control, from) &&
      NameLeadsTo(calls, from, source.identity.id, source.place))
    failed = ERROR_ACCESS_DENIED;
  if (failed != 0) {
    TakeBack(copy);
    throw EInOutError(static_cast<int>(failed), from);
  }
  return MoveOutcome::Moved;
}

// The source opened for the move and read through that handle: 0, or why it could not be.
// Where it was opened is asked only of a file not held: a held one's is asked before its
// deletion. A source that stays is not held: nothing of it is deleted.
DWORD OpenAndRead(const CopyCalls& calls, const std::wstring& from, bool bySystem,
                  FileHandle* checked, CopySource& source, bool keep) {
  source.held = !bySystem && !checked && !keep;
  source.handle =
      OpenSource(from, source.held, bySystem, checked ? checked->get() : nullptr, keep);
  if (checked) checked->reset();  // its deletion would wait for this one too
  if (!source.handle || !ReadSource(source) ||
      (!source.held && !source.place.Read(calls, source.handle.get())))
    return GetLastError() ? GetLastError() : static_cast<DWORD>(ERROR_GEN_FAILURE);
  return 0;
}

// Whether the file opened is the one expected (what the walk, or undo's check, knew of it):
// a link or a folder never is.
bool IsExpected(const CopySource& source, const FileIdentity* expected) {
  if (source.basic.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  return !expected || ((!expected->id.Known() || source.identity.id == expected->id) &&
                       source.identity.stamp == expected->stamp);
}

}  // namespace

// A source held once its copy has the target's name, and that copy.
struct HeldCopy {
  std::wstring from;
  CopySource source;
  FileHandle copy;
};

namespace {

// The move's copy; `keep`: a copy of its own, the source left as it is.
MoveOutcome CopyWhole(const std::wstring& from, const std::wstring& to,
                      const MoveControl* control, FileIdentity* copied,
                      const FileIdentity* expected, FileHandle* checked, bool keep) {
  // A file at the target is a skip: looked for first, so that no byte is copied for it.
  if (!(control && control->targetFolderMade) && TargetTaken(control, to))
    return MoveOutcome::TargetExists;
  // A source to be held is opened in its folder held already: the folder found later where
  // the name says is then the one the file was opened in.
  const bool mayHold = control && control->holdSource && control->folders && !keep &&
                       !checked && control->folders->SourceOf(from);
  const CopyCalls calls = CopySystem();
  const bool bySystem = static_cast<bool>(calls.copyFile2);
  CopySource source;
  if (const DWORD opened = OpenAndRead(calls, from, bySystem, checked, source, keep))
    throw EInOutError(static_cast<int>(opened), from);
  if (!IsExpected(source, expected)) return MoveOutcome::Replaced;
  const std::wstring partial =
      control && control->partialName ? control->partialName(to) : PartialCopyName(to);
  if (control && control->beforeCopy) control->beforeCopy(from, partial);
  if (control && control->Stopping()) return MoveOutcome::Stopped;
  FileHandle copy;
  bool readFailed = false;
  DWORD err = CopyContent(calls, source, from, to, partial, control, copy, readFailed);
  if (err == ERROR_REQUEST_ABORTED && bySystem) return MoveOutcome::Stopped;
  // The system's copy opens the source by its name: a failure over what it found there (a
  // link it may not make, say) is a source replaced, where the name no longer leads to it.
  if (err != 0 && bySystem && !NameLeadsTo(calls, from, source.identity.id, source.place))
    return MoveOutcome::Replaced;
  if (err != 0 && bySystem)
    throw readFailed ? EInOutError(static_cast<int>(err), from) : RefusedMove(err, from, to);
  // A copy of its own is born now, whatever the copy gave it; a moved file keeps its birth.
  FILE_BASIC_INFO times = source.basic;
  if (keep) GetSystemTimeAsFileTime(reinterpret_cast<FILETIME*>(&times.CreationTime));
  if (err == 0) err = FinishCopy(calls, copy.get(), times);
  // A stop that came during the copy leaves the source as it was and no copy behind.
  if (err == ERROR_REQUEST_ABORTED) {
    Discard(copy, partial);
    return MoveOutcome::Stopped;
  }
  if (err != 0) {
    Discard(copy, partial);
    throw readFailed ? EInOutError(static_cast<int>(err), from) : RefusedMove(err, from, to);
  }
  if ((err = RenameCopyIntoPlace(control, copy.get(), to)) != 0) {
    Discard(copy, partial);
    if (IsExistsError(err) && FileExists(to)) return MoveOutcome::TargetExists;
    if (IsExistsError(err) && DirectoryExists(to)) return MoveOutcome::FolderInTheWay;
    throw EInOutError(static_cast<int>(err), from);
  }
  if (copied && FileIndexOf(copy.get(), copied->id)) {
    copied->attributes = source.basic.FileAttributes & kSettableAttributes;
    copied->stamp = source.identity.stamp;
  }
  if (keep) {
    FILE_BASIC_INFO made;
    if (copied && GetFileInformationByHandleEx(copy.get(), FileBasicInfo, &made, sizeof made))
      copied->created = static_cast<ULONGLONG>(made.CreationTime.QuadPart);
    return MoveOutcome::Moved;
  }
  if (mayHold && source.held) {
    control->holdSource->held.reset(new HeldCopy{from, std::move(source), std::move(copy)});
    return MoveOutcome::Moved;
  }
  const MoveOutcome outcome = RemoveSource(calls, source, from, copy, control);
  copy.reset();
  return outcome;
}

}  // namespace

void HeldCopyEnd::operator()(HeldCopy* held) const { delete held; }

void FinishHeldMoves(std::vector<HeldMove>& moves, const MoveControl* control) {
  if (moves.empty()) return;
  const CopyCalls calls = CopySystem();
  const std::wstring& first = moves.front().held->from;
  const HANDLE folder = control && control->folders ? control->folders->SourceOf(first) : nullptr;
  std::wstring path;
  const bool folderAtName =
      folder && FinalPath(calls, folder, path) &&
      path == LongPath(ExcludeTrailingDelim(ExtractFilePath(first)));
  for (HeldMove& move : moves) {
    if (!move.held) continue;
    HeldCopy& h = *move.held;
    try {
      move.outcome = RemoveSource(calls, h.source, h.from, h.copy, control,
                                  folderAtName ? NameCheck::FolderAtName : NameCheck::ByName);
    } catch (const EInOutError& e) {
      move.error = static_cast<DWORD>(e.ErrorCode);
      if (!move.error) move.error = ERROR_GEN_FAILURE;
    }
    h.copy.reset();
    move.held.reset();
  }
}

MoveOutcome CopyAcrossVolumes(const std::wstring& from, const std::wstring& to,
                              const MoveControl* control, FileIdentity* copied,
                              const FileIdentity* expected, FileHandle* checked) {
  return CopyWhole(from, to, control, copied, expected, checked, false);
}

MoveOutcome CopyKeepingSource(const std::wstring& from, const std::wstring& to,
                              const MoveControl* control, FileIdentity* copied,
                              const FileIdentity* expected) {
  return CopyWhole(from, to, control, copied, expected, nullptr, true);
}

}  // namespace pl
