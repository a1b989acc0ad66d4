// Which entry a path names: a folder's or a file's identity on its volume, and what a file
// holds.
#pragma once
#include <windows.h>

#include <string>

namespace pl {

// A file's number on its volume: 64 bits where the volume has no more (the file index),
// 128 where it has (ReFS), `high` 0 where the volume or the system gives only 64. A rename
// keeps it on most volumes; on FAT and exFAT it follows the folder and the place in it.
struct FileNumber {
  ULONGLONG low = 0, high = 0;
  bool operator==(const FileNumber& o) const { return low == o.low && high == o.high; }
  bool operator!=(const FileNumber& o) const { return !(*this == o); }
  // 0 is what a volume without lasting numbers gives.
  bool Known() const { return low != 0 || high != 0; }
  // Whether it tells the file apart from every other on its volume: not 0, and not the
  // all-ones a volume gives where its 64-bit number would not be unique.
  bool Unique() const {
    return Known() && !(low == ~0ull && (high == 0 || high == ~0ull));
  }
};

// What a file's listing says of its content: a moved file that still has both is taken to
// be the file that was moved.
struct FileStamp {
  ULONGLONG size = 0, written = 0;  // bytes; last write, in 100 ns since 1601
  bool operator==(const FileStamp& o) const { return size == o.size && written == o.written; }
};

// Which entry a path names and what it holds. Two spellings, links and short names of one
// folder give the same volume and number; a file moved on one volume keeps its number.
struct FileIdentity {
  DWORD volume = 0;  // the volume's serial number; 0 where it was not asked, or not given
  FileNumber id;
  // Where the volume gives no serial number, the entry's final path tells volumes apart.
  std::wstring finalPath;
  DWORD attributes = 0;
  FileStamp stamp;
  ULONGLONG created = 0;  // creation time, in 100 ns since 1601; 0 where it was not asked
};
// The same entry on the same volume (volume, number and, where needed, final path).
bool SameEntry(const FileIdentity& a, const FileIdentity& b);

// The entry a path leads to, links followed, with its volume; false when it cannot be
// opened.
bool GetEntryIdentity(const std::wstring& path, FileIdentity& identity);
// Whether the entry at `path` is the one `identity` names, as SameEntry tells. Most entries
// are told apart by their number alone, asked without the volume's serial number (which
// costs a round trip).
bool IsEntry(const std::wstring& path, const FileIdentity& identity);
// The name a folder has in its parent once links and short names are resolved (empty for a
// volume's root); false when the entry cannot be opened or its path not read.
bool GetFinalName(const std::wstring& path, std::wstring& name);
// The path a file or folder has now, as the system resolves it ("\\?\C:\..."); false where it
// cannot be opened or asked.
bool GetFinalPath(const std::wstring& path, std::wstring& final);
// The path a file has now, through its handle, asked of `query` (as GetFinalPathNameByHandleW
// is asked): a buffer of MAX_PATH first, then one of the length it gives.
template <class Query>
bool FinalPathThrough(const Query& query, HANDLE h, std::wstring& final) {
  final.assign(MAX_PATH, L'\0');
  DWORD n = query(h, &final[0], static_cast<DWORD>(final.size()), 0);
  if (n >= final.size()) {
    final.assign(n + 1, L'\0');
    n = query(h, &final[0], static_cast<DWORD>(final.size()), 0);
  }
  if (n == 0 || n >= final.size()) return false;
  final.resize(n);
  return true;
}

// False when the entry cannot be read.
bool GetFileStamp(const std::wstring& path, FileStamp& stamp);

// The entry itself, a link not followed: its number, stamp and attributes, without its
// volume. False when it cannot be opened.
bool GetFileIdentity(const std::wstring& path, FileIdentity& identity);
// The same through a handle open for at least FILE_READ_ATTRIBUTES.
bool IdentityOf(HANDLE h, FileIdentity& identity);
// The file's number alone, through such a handle: 128 bits where the system and the volume
// give them, else 64.
bool FileIndexOf(HANDLE h, FileNumber& id);
// The number of the entry itself at `path` (a link not followed), by one open.
bool GetFileNumber(const std::wstring& path, FileNumber& id);
// The serial number of the volume a folder is on; false when it cannot be asked. Asking
// costs: it is asked once per folder a job starts from, not per file.
bool GetVolumeSerial(const std::wstring& folder, DWORD& serial);
// What a volume's file system (told by its name, asked once per volume a job uses) says of
// its numbers. Where it cannot be asked: the rules of a volume of 128-bit numbers.
struct VolumeRules {
  // A rename keeps a file's number: not on FAT and exFAT, where it is the file's place.
  bool movesKeepNumbers = true;
  // The 64-bit calls give the whole number (NTFS, FAT, exFAT), which the 128-bit ones give
  // with an upper half of 0.
  bool numbersFit64 = false;
};
VolumeRules GetVolumeRules(const std::wstring& folder);

// For its life, on the thread that makes it: numbers are asked by the 64-bit calls alone,
// for a job whose volume's numbers fit them (under Wine the 128-bit class costs the round
// trip that asks the volume for its serial number). The listing takes the 64-bit class.
class NarrowNumbersScope {
 public:
  explicit NarrowNumbersScope(bool narrow);
  ~NarrowNumbersScope();
  NarrowNumbersScope(const NarrowNumbersScope&) = delete;
  NarrowNumbersScope& operator=(const NarrowNumbersScope&) = delete;

 private:
  bool was_;
};
bool NarrowNumbers();
// A number as the 64-bit calls give it, and as the 128-bit ones do (16 bytes, low first).
FileNumber Number64(ULONGLONG index);
FileNumber Number128(const BYTE* id);

// Tests give Wine's volume the rules of others: renames that change numbers (FAT), numbers
// that are not unique (the 64-bit calls on ReFS: all ones), or a system that does not know
// the 128-bit information class.
void MovesChangeNumbersForTesting(bool on);
void NoUniqueNumbersForTesting(bool on);
void No128BitNumbersForTesting(bool on);

}  // namespace pl
