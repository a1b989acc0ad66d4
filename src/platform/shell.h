// The shell calls the program makes: dropped files, the folder chooser's item lists and
// starting programs, through the functions looked up at start-up.
#pragma once
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pl::shell {

// A drop's list as it lies in memory: a DROPFILES header of `size` bytes at `block`, its
// names from the header's offset on, wide or in the ANSI code page, each ended by a zero,
// the list by one more. Read in one pass: how many names there are, and the first `take`
// of them (whole: a name cut short could name another file) added to `names`. However
// damaged the list (no final zero within the block, an offset past its end), nothing past
// the block is read, and only whole names count.
size_t ReadDropList(const void* block, size_t size, size_t take, std::vector<std::wstring>* names);

// What a hold shows of a drop: how many names it has and the first, without the others
// being made.
struct HeldNames {
  size_t count = 0;
  std::wstring first;
};
HeldNames DroppedSummary(HDROP drop);
// The names of a drop, at most `limit`, read in one pass over its list.
std::vector<std::wstring> DroppedPaths(HDROP drop, size_t limit = SIZE_MAX);
void FinishDrop(HDROP drop);

// A drop's list as the window hands it over, to be read where the work is done: the list's
// memory copied whole, no name read; or, only where that memory cannot be reached, its
// names as the system gives them by index.
class DropList {
 public:
  DropList() = default;
  static DropList Copy(HDROP drop);
  // Names that came otherwise than in a drop handle (a start's words, another process).
  static DropList Of(std::vector<std::wstring> names) {
    DropList list;
    list.names_ = std::move(names);
    return list;
  }
  bool Empty() const { return size_ == 0 && names_.empty(); }
  // Its names, read in one pass over the copy.
  std::vector<std::wstring> Names() const;

 private:
  std::unique_ptr<unsigned char[]> block_;
  size_t size_ = 0;
  std::vector<std::wstring> names_;
};

// The test bed's view of how drop lists are read: called once for each pass over a list in
// memory with the names it counted, and once for each name asked of the system by its
// index (where the list's memory cannot be reached), on the thread that reads.
enum class DropRead { Pass, ByIndex };
extern std::function<void(DropRead how, size_t names)> DropReadHook;

PIDLIST_ABSOLUTE BrowseForFolder(BROWSEINFOW& info);
HRESULT DesktopLocation(HWND owner, PIDLIST_ABSOLUTE* list);
// Empty when the item is not a file-system folder.
std::wstring PathOfList(PCIDLIST_ABSOLUTE list);
// The program the shell opens files of that extension (".log") with; empty where it gives
// none.
std::wstring ProgramFor(const wchar_t* extension);
// True when the shell started it (its answer above 32).
bool Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* params,
             const wchar_t* dir, int show);

// The Recycle Bin, through the shell's file operation. Tests put a recording double in its
// place: a real Recycle Bin is not under their control.
class RecycleBin {
 public:
  virtual ~RecycleBin() = default;
  // Whether the volume the path lies on keeps deleted files in a Recycle Bin (a fixed
  // drive the shell knows one on); elsewhere a deletion would be for good.
  virtual bool Has(const std::wstring& path);
  // The file into the Recycle Bin, with undo allowed and nothing asked of the user; 0, or
  // why not. Called on the worker.
  virtual DWORD Recycle(const std::wstring& path);
};
RecycleBin& Recycler();
// nullptr puts the shell's back. Set only while no job runs.
void SetRecycler(RecycleBin* bin);

}  // namespace pl::shell
