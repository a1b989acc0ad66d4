// Which entry a path names: a folder's or a file's identity on its volume, and what a file
// holds.
#pragma once
#include <windows.h>

#include <string>

namespace pl {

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
// The same through a handle open for at least FILE_READ_ATTRIBUTES.
bool IdentityOf(HANDLE h, FileIdentity& identity);
// The file's id alone, through such a handle.
bool FileIndexOf(HANDLE h, ULONGLONG& id);
// The serial number of the volume a folder is on; false when it cannot be asked. Asking
// costs: it is asked once per folder a job starts from, not per file.
bool GetVolumeSerial(const std::wstring& folder, DWORD& serial);

}  // namespace pl
