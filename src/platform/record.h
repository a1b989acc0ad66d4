// A record kept as text files of tab-separated UTF-8 lines, appended to by any number of
// processes at once: each append is whole lines, made under a lock all of them share, with
// the file opened just for it.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace pl {

// Who did something: the machine, the user and the process (its id and start time, so that
// a later process given the same id is not taken for it).
struct ProcessIdentity {
  std::wstring machine, user;
  DWORD pid = 0;
  ULONGLONG start = 0;  // creation time, 100 ns since 1601
  static const ProcessIdentity& Current();
  bool SameUser(const ProcessIdentity& o) const;
  bool SameProcess(const ProcessIdentity& o) const {
    return SameUser(o) && pid == o.pid && start == o.start;
  }
  // This process, or another one of this machine with that id and that start time.
  bool Running() const;
};

// One line of fields, with its line end; a tab, line end or "%" inside a field is written
// as "%" and two hexadecimal digits, and SplitRecordLine reads it back as itself.
std::string RecordLine(const std::vector<std::wstring>& fields);

// The same line built field by field in a buffer that keeps its room, so that a line for
// every file costs no allocation once the first has been made.
class RecordLineBuilder {
 public:
  // A new line; what was built before is dropped.
  RecordLineBuilder& Start();
  // A new field: text, a number in decimal, or nothing.
  RecordLineBuilder& Field(const wchar_t* text, size_t length);
  RecordLineBuilder& Field(const std::wstring& text) { return Field(text.data(), text.size()); }
  RecordLineBuilder& Number(ULONGLONG value);
  RecordLineBuilder& Empty() { return Field(nullptr, 0); }
  // More text for the last field.
  RecordLineBuilder& More(const wchar_t* text, size_t length);
  RecordLineBuilder& More(const std::wstring& text) { return More(text.data(), text.size()); }
  // The line with its line end.
  const std::string& Line();

 private:
  void Separate();
  std::string line_;
  bool empty_ = true;
};
// A line (without its line end) split into fields; bytes that are not UTF-8 come as far as
// they can be read.
std::vector<std::wstring> SplitRecordLine(const std::string& line);
// The same into fields kept from the line before, so that their room is used again.
void SplitRecordLine(const std::string& line, std::vector<std::wstring>& fields);

// The file that a record's lock lies on: a byte past any size the record reaches, locked
// with LockFileEx, which every process, user and machine that reaches the file shares. Kept
// open by a writer that takes the lock often.
class RecordLockFile {
 public:
  // The record's own file (made when `make`, for a writer of it); where that is not a
  // file, `fallback`.
  explicit RecordLockFile(std::wstring recordPath, std::wstring fallback = std::wstring(),
                          bool make = false);
  const std::wstring& Record() const { return record_; }
  // Takes the lock within waitMs; false when it was not had.
  bool Lock(DWORD waitMs);
  void Unlock();

 private:
  bool Open();
  bool TryLock();
  std::wstring record_, fallback_, opened_;
  bool make_;
  FileHandle file_;
};
// The lock file beside a folder of journals ("<folder>.lock"), for a record that is not a
// file.
std::wstring LockBeside(const std::wstring& journalDir);

// The lock held while one record (the readable record and its journals) is changed. Waits
// up to waitMs; a lock not had is not held, and what needs it is not done.
class RecordLock {
 public:
  static constexpr DWORD kWaitMs = 5000;
  explicit RecordLock(const std::wstring& recordPath, const std::wstring& journalDir = std::wstring(),
                      DWORD waitMs = kWaitMs);
  RecordLock(RecordLockFile& file, DWORD waitMs);
  ~RecordLock();
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  bool Held() const { return held_; }

 private:
  std::unique_ptr<RecordLockFile> own_;
  RecordLockFile* file_;
  bool held_ = false;
};

// Lines that writers closed without the record's lock left waiting go out now, each record's
// lock waited for up to waitMs: the last chance, as the program ends. True when none waits.
bool WriteLateLines(DWORD waitMs);

// Appends whole lines to a file opened for this alone and shared for reading and writing,
// under the lock the caller holds. A file whose last byte is not a line end (cut off in a
// crash) gets one first. False when the file could not be written.
bool AppendLines(const std::wstring& path, const std::string& lines);

// What one job writes: every line goes to the readable record and to the job's own journal
// (either may be empty: not written). Lines wait at most kFlushMs in memory, also while the
// job is held up by a long copy, and longer only while the record's lock is not to be had:
// then they wait in memory (past kLateMost the job waits for the lock) and go out, in
// order, once it is, also after the writer is closed. The readable record is opened for
// each append; the journal, which only this job writes while it runs, stays open.
class RecordWriter {
 public:
  static constexpr DWORD kFlushMs = 250;
  static constexpr size_t kLateMost = 8 * 1024 * 1024;
  // Past this size the readable record becomes "<name>.1" (one old file kept).
  static constexpr ULONGLONG kRotateSize = 16ull * 1024 * 1024;

  RecordWriter(std::wstring logPath, std::wstring journalPath);
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  const std::wstring& LogPath() const { return logPath_; }
  const std::wstring& JournalPath() const { return journalPath_; }
  // A whole line with its line end, as RecordLine or RecordLineBuilder make it.
  void AddLine(const std::string& line);
  // From any thread; lines go out in the order they were added, when the lock is had
  // within waitMs.
  void Flush(DWORD waitMs = RecordLock::kWaitMs);
  // The journal at once, the readable record with the next flush: what must be on disk
  // before a step (a temporary copy's name before the copy) costs one write.
  void FlushJournal();
  // Flushes and stops the timer; nothing is added afterwards. Lines the lock kept back
  // wait on and go out later.
  static constexpr DWORD kCloseWaitMs = 1000;
  void Close(DWORD waitMs = kCloseWaitMs);
  // A write failed: what was added since is lost, the work goes on.
  bool Failed() const { return failed_.load(); }
  // Lines still waited for the lock when it was closed: the record is late.
  bool Late() const { return late_.load(); }

 private:
  static void CALLBACK OnTimer(void* self, BOOLEAN);
  bool WriteJournal(std::string& lines);
  void PutBack(std::string& log, std::string& journal);
  std::wstring logPath_, journalPath_;
  RecordLockFile lock_;
  SRWLOCK bufferLock_ = SRWLOCK_INIT;
  CRITICAL_SECTION flushLock_;
  std::string logBuffer_, journalBuffer_;
  FileHandle journal_;
  bool journalLineEnd_ = false;  // the journal was found cut off mid-line
  HANDLE timer_ = nullptr;
  std::atomic<bool> failed_{false}, late_{false};
};

// A file read forward line by line in large blocks, each line with its offset; lines can be
// read again by offset. Memory stays at one block whatever the file's size.
class LineReader {
 public:
  explicit LineReader(const std::wstring& path);
  bool Ok() const { return static_cast<bool>(file_); }
  ULONGLONG Size() const { return size_; }
  // Lines of up to kLineMost bytes come whole, forwards and backwards alike; a longer one
  // comes as its kind alone ("moved\t", or nothing when its first field is not short), at
  // its own start, and Cut() tells so.
  static constexpr size_t kLineMost = 512 * 1024;
  HANDLE Handle() const { return file_.get(); }
  // The next line without its line end; false at the end of the file.
  bool Next(std::string& line, ULONGLONG& offset);
  // The line that starts at an offset, as Next gave it.
  bool ReadAt(ULONGLONG offset, std::string& line);
  // Lines from the end backwards: Previous gives the line that ends just before `end`
  // (given once to SeekBack), then the one before it, and so on; false at the start of the
  // file.
  void SeekBack(ULONGLONG end) { back_ = end < size_ ? end : size_; }
  bool Previous(std::string& line, ULONGLONG& offset);
  // The first line, read on its own: the journals are all asked for theirs at every drop's
  // end, and a block each would read megabytes.
  bool FirstLine(std::string& line);
  // The last whole line of the file (a cut-off last line counts as one).
  bool LastLine(std::string& line);
  // The last line given was longer than the reader takes.
  bool Cut() const { return cut_; }

 private:
  static constexpr size_t kKindMost = 32;
  bool Load(ULONGLONG at, size_t most);
  void Cut(const char* start, size_t length, std::string& line);
  bool cut_ = false;
  FileHandle file_;
  ULONGLONG size_ = 0, blockStart_ = 0, pos_ = 0, back_ = 0;
  std::string block_;
};

}  // namespace pl
