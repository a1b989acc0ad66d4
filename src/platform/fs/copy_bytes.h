// The bytes of a copy across volumes (copy.cpp): put onto the hidden temporary name by the
// program itself or by the system's copy, never over a name that exists.
#pragma once
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/fs/copy.h"
#include "platform/handles.h"

namespace pl::copybytes {

// The temporary copy deleted by its name, a read-only mark first taken off.
void RemovePartial(const std::wstring& partial);
// The temporary copy (or one of its streams), made hidden; `folder` (when given) is the
// path's folder, held, in which its name alone is looked up.
FileHandle CreateCopy(const std::wstring& path, DWORD sourceAttributes, HANDLE folder = nullptr);
// `in` to its end into `out`, a chunk at a time: 0, ERROR_REQUEST_ABORTED when stopped, or
// the error and whether it came from the reading side.
DWORD CopyData(HANDLE in, HANDLE out, ULONGLONG total, const std::wstring& from,
               const MoveControl* control, std::atomic<int>* percent, bool& readFailed);
// The named streams beside a file's data, copied where the target's volume keeps them.
DWORD CopyOtherStreams(const std::wstring& from, HANDLE copy, const std::wstring& partial,
                       DWORD attributes, const MoveControl* control, bool& readFailed);
// The bytes and streams copied by the system onto the temporary name; `copy` is then the copy.
DWORD SystemCopy(const CopyCalls& calls, const std::wstring& from, const std::wstring& partial,
                 const MoveControl* control, FileHandle& copy, bool& readFailed,
                 bool& nameTaken);

}  // namespace pl::copybytes
