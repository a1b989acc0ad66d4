// Names looked up inside a folder held open: for each file a move puts into a folder or
// takes from it, the system resolves the file's own name alone, not the folder's whole path
// again.
#pragma once
#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace pl {

// The two folders a move across volumes works in now, each opened when its first file comes
// and let go when the files of another folder come. The target's is held against renames
// and deletion, so that a file put there is where the record says; the source's only looks,
// and shares everything. Null where the system cannot look up names inside a folder or the
// folder cannot be opened: the caller then goes by the path.
class MoveFolders {
 public:
  // `path` is a file's path; its folder is the one held.
  HANDLE TargetOf(const std::wstring& path) { return Hold(target_, path, true); }
  HANDLE SourceOf(const std::wstring& path) { return Hold(source_, path, false); }
  // The target folder of that path (with its trailing backslash) made where it is missing
  // and held at once, in one call; `made` tells whether it was made. False where that cannot
  // be done (its parent missing, a file in its way, no such call, ...): the caller then makes
  // it by its path, and it is held as its first file comes.
  bool MakeTarget(const std::wstring& folder, bool& made);
  // A target folder that failed a file (gone under another system's hands, say) is not used
  // again: the next file goes by its path, and a folder made again is held anew.
  void ForgetTarget() { target_ = Held(); }
  void Release() {
    target_ = Held();
    source_ = Held();
  }

 private:
  struct Held {
    std::wstring folder;  // with its trailing backslash; empty: none
    FileHandle handle;
  };
  static HANDLE Hold(Held& held, const std::wstring& path, bool target);
  Held target_, source_;
};

// A new file of that name in the folder, as CreateFileW's CREATE_NEW makes one (never over a
// name that is there), open for synchronous, sequential reads and writes. 0 or the system's
// error.
DWORD CreateInFolder(HANDLE folder, const std::wstring& name, DWORD access, DWORD share,
                     DWORD attributes, FileHandle& file);
// The open file renamed to that name in the folder, never replacing. 0 or the error.
DWORD RenameIntoFolder(HANDLE file, HANDLE folder, const std::wstring& name);
// The attributes of the entry of that name in the folder (its name compared as the volume
// compares names), or INVALID_FILE_ATTRIBUTES with the error set.
DWORD AttributesInFolder(HANDLE folder, const std::wstring& name);

}  // namespace pl
