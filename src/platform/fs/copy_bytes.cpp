#include "platform/fs/copy_bytes.h"

#include <vector>

#include "platform/fs/infolder.h"
#include "platform/fs/pathtext.h"
#include "rules/pathrules.h"

namespace pl::copybytes {

using namespace movestep;

void RemovePartial(const std::wstring& partial) {
  const std::wstring p = LongPath(partial);
  SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(p.c_str());
}

constexpr DWORD kCopyChunk = 256 * 1024;

// The temporary copy (or one of its streams), hidden from its first byte and never taking
// a name that exists. Open for the rename, the flush and the attributes. The copy of an
// encrypted file is encrypted as it is written, or not made at all.
// `folder` (when given) is the path's folder, held: the name alone is looked up in it.
FileHandle CreateCopy(const std::wstring& path, DWORD sourceAttributes, HANDLE folder) {
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | (sourceAttributes & FILE_ATTRIBUTE_ENCRYPTED);
  const DWORD access = GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  if (folder) {
    FileHandle copy;
    const DWORD err =
        CreateInFolder(folder, ExtractFileName(path), access, share, attributes, copy);
    SetLastError(err);
    return copy;
  }
  return FileHandle(CreateFileW(LongPath(path).c_str(), access, share, nullptr, CREATE_NEW,
                                attributes | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// The copy the system made, opened as CreateCopy's is.
FileHandle OpenCopy(const std::wstring& path) {
  return FileHandle(CreateFileW(LongPath(path).c_str(),
                                GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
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
DWORD SystemCopy(const CopyCalls& calls, const std::wstring& from, const std::wstring& partial,
                 const MoveControl* control, FileHandle& copy, bool& readFailed,
                 bool& nameTaken) {
  SystemCopyProgress progress{control, control ? control->percent : nullptr, from};
  COPYFILE2_EXTENDED_PARAMETERS params{};
  params.dwSize = sizeof params;
  // A link put at the source's name meanwhile is copied as a link, never followed; the
  // name's check before the deletion then takes it back.
  params.dwCopyFlags = COPY_FILE_FAIL_IF_EXISTS | COPY_FILE_COPY_SYMLINK;
  params.pProgressRoutine = &OnSystemCopy;
  params.pvCallbackContext = &progress;
  const std::wstring target = LongPath(partial);
  const HRESULT hr = calls.copyFile2(LongPath(from).c_str(), target.c_str(), &params);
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

}  // namespace pl::copybytes
