#include "platform/record.h"

#include <algorithm>

#include "platform/fs/pathtext.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "rules/numtext.h"

namespace pl {

namespace {

constexpr size_t kFlushAtBytes = 64 * 1024;
constexpr size_t kBlock = 1024 * 1024;

ULONGLONG ProcessStart(HANDLE process) {
  FILETIME created, exited, kernel, user;
  return GetProcessTimes(process, &created, &exited, &kernel, &user) ? FileTimeValue(created)
                                                                       : 0;
}

ProcessIdentity ReadCurrentProcess() {
  ProcessIdentity id;
  wchar_t name[256];
  DWORD n = 256;
  if (GetComputerNameW(name, &n)) id.machine.assign(name, n);
  n = 256;
  if (GetUserNameW(name, &n) && n > 0) id.user.assign(name, n - 1);
  id.pid = GetCurrentProcessId();
  id.start = ProcessStart(GetCurrentProcess());
  return id;
}

// Read before the program's entry, while there is one thread: every thread asks for it.
const ProcessIdentity g_currentProcess = ReadCurrentProcess();

}  // namespace

const ProcessIdentity& ProcessIdentity::Current() { return g_currentProcess; }

// An identity without a machine or user name matches nothing, not even itself.
bool ProcessIdentity::SameUser(const ProcessIdentity& o) const {
  return !machine.empty() && !user.empty() && SameFileName(machine, o.machine) &&
         SameFileName(user, o.user);
}

bool ProcessIdentity::Running() const {
  const ProcessIdentity& me = Current();
  if (SameProcess(me)) return true;
  if (!SameUser(me) || pid == 0) return false;
  KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
  // A process that has ended can still be opened while someone holds a handle to it, so opening it
  // proves nothing. The wait of zero times out only while it runs, and the start time rules out a
  // later process with the same id.
  return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT &&
         ProcessStart(process.get()) == start;
}

RecordLineBuilder& RecordLineBuilder::Start() {
  line_.clear();
  empty_ = true;
  return *this;
}

// empty_ means that the line has no field yet, not that it has no text: an empty first field
// followed by "a" must give a tab and then "a".
void RecordLineBuilder::Separate() {
  if (!empty_) line_ += '\t';
  empty_ = false;
}

RecordLineBuilder& RecordLineBuilder::Field(const wchar_t* text, size_t length) {
  Separate();
  return More(text, length);
}

RecordLineBuilder& RecordLineBuilder::Number(ULONGLONG value) {
  Separate();
  // Twenty digits hold the largest value, 18446744073709551615. They are produced lowest first and
  // copied out backwards; the do loop lets 0 give one digit.
  char digits[20];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  while (n) line_ += digits[--n];
  return *this;
}

RecordLineBuilder& RecordLineBuilder::More(const wchar_t* text, size_t length) {
  if (length == 0) return *this;
  const size_t at = line_.size();
  line_.resize(at + length * 3);
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &line_[at],
                                    static_cast<int>(length * 3), nullptr, nullptr);
  line_.resize(at + static_cast<size_t>(n > 0 ? n : 0));
  // Tabs and line ends would split the line: they are written as %09, %0D, %0A, and a
  // "%" as %25, so that every field reads back as itself. In UTF-8 they are single bytes.
  for (size_t k = at; k < line_.size(); ++k) {
    const char c = line_[k];
    if (c != '\t' && c != '\r' && c != '\n' && c != '%') continue;
    const std::string hex = HexText<char>(static_cast<unsigned char>(c), 2, HexCase::Upper);
    line_.replace(k, 1, {'%', hex[0], hex[1]});
    k += 2;
  }
  return *this;
}

// Each call adds a line end, so it is called once per line, with Start before the next. The
// reference shows the builder's own buffer and changes with it.
const std::string& RecordLineBuilder::Line() {
  line_ += "\r\n";
  return line_;
}

std::string RecordLine(const std::vector<std::wstring>& fields) {
  RecordLineBuilder line;
  for (const std::wstring& field : fields) line.Field(field);
  return line.Line();
}

std::vector<std::wstring> SplitRecordLine(const std::string& line) {
  std::vector<std::wstring> fields;
  SplitRecordLine(line, fields);
  return fields;
}

void SplitRecordLine(const std::string& line, std::vector<std::wstring>& fields) {
  auto digit = [](char c) { return HexDigitValue(c, HexCase::Upper); };
  size_t count = 0;
  std::string unescaped;
  for (size_t f = 0;;) {
    const size_t tab = line.find('\t', f);
    const char* data = line.data() + f;
    size_t length = (tab == std::string::npos ? line.size() : tab) - f;
    if (std::char_traits<char>::find(data, length, '%')) {
      unescaped.assign(data, length);
      for (size_t k = unescaped.find('%'); k != std::string::npos; k = unescaped.find('%', k + 1))
        if (k + 2 < unescaped.size() && digit(unescaped[k + 1]) >= 0 && digit(unescaped[k + 2]) >= 0)
          unescaped.replace(k, 3, 1,
                            static_cast<char>(digit(unescaped[k + 1]) * 16 + digit(unescaped[k + 2])));
      data = unescaped.data();
      length = unescaped.size();
    }
    if (fields.size() <= count) fields.emplace_back();
    std::wstring& field = fields[count++];
    // UTF-8 never takes fewer bytes than the UTF-16 units it gives; a byte that is not
    // UTF-8 gives one.
    field.resize(length);
    // Kinds, numbers and most paths are plain ASCII: those widen byte by byte.
    size_t ascii = 0;
    while (ascii < length && static_cast<unsigned char>(data[ascii]) < 0x80) {
      field[ascii] = static_cast<wchar_t>(data[ascii]);
      ++ascii;
    }
    if (ascii < length) {
      const int n = MultiByteToWideChar(CP_UTF8, 0, data, static_cast<int>(length), &field[0],
                                        static_cast<int>(length));
      field.resize(static_cast<size_t>(n > 0 ? n : 0));
    }
    if (tab == std::string::npos) break;
    f = tab + 1;
  }
  fields.resize(count);
}

// ---- the append ----------------------------------------------------------------

namespace {

// A file opened for appending, shared for reading and writing; whether its last byte is a
// line end (true for an empty file).
FileHandle OpenForAppend(const std::wstring& path, bool& endsWithLine) {
  // With FILE_APPEND_DATA and no FILE_WRITE_DATA each write lands at the end the file has at that
  // moment, even if another process has made it longer since. The read right serves the look at
  // the last byte.
  FileHandle file(CreateFileW(LongPath(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  endsWithLine = true;
  LARGE_INTEGER size{};
  if (file && GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
    // The OVERLAPPED carries the 64-bit offset of the last byte in two halves; the handle itself
    // is synchronous.
    OVERLAPPED at{};
    const ULONGLONG last = static_cast<ULONGLONG>(size.QuadPart) - 1;
    at.Offset = static_cast<DWORD>(last);
    at.OffsetHigh = static_cast<DWORD>(last >> 32);
    char c = 0;
    DWORD n = 0;
    if (ReadFile(file.get(), &c, 1, &n, &at) && n == 1 && c != '\n') endsWithLine = false;
  }
  return file;
}

// A write that stores fewer bytes than asked counts as failed.
bool WriteAll(HANDLE file, const std::string& data) {
  DWORD written = 0;
  return WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
         written == data.size();
}

}  // namespace

bool AppendLines(const std::wstring& path, const std::string& lines) {
  bool endsWithLine = true;
  FileHandle file = OpenForAppend(path, endsWithLine);
  // The added line end closes the cut-off rest as a line of its own, so that the first new line
  // does not run on from it.
  return file && WriteAll(file.get(), endsWithLine ? lines : "\r\n" + lines);
}

// ---- the writer -----------------------------------------------------------------

namespace {

// The readable record's lines, the record made anew past its size.
bool AppendToRecord(const std::wstring& path, const std::string& lines) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data) &&
      !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
      Join64(data.nFileSizeHigh, data.nFileSizeLow) > RecordWriter::kRotateSize)
    MoveFileExW(LongPath(path).c_str(), LongPath(path + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
  return AppendLines(path, lines);
}

// Lines of writers that were closed while their record's lock was not to be had: written,
// in the order they came, once it is; no writer's lines go out before them.
class LateLines {
 public:
  struct Entry {
    std::wstring record, fallback, log, journal;
    std::string logLines, journalLines;
  };
  static LateLines& Get();
  void Add(Entry entry) {
    EnterCriticalSection(&lock_);
    waiting_.push_back(std::move(entry));
    count_ = waiting_.size();
    if (!timer_ && !CreateTimerQueueTimer(&timer_, nullptr, &LateLines::OnTimer, this,
                                          RecordWriter::kFlushMs, RecordWriter::kFlushMs,
                                          WT_EXECUTEDEFAULT))
      timer_ = nullptr;
    LeaveCriticalSection(&lock_);
  }
  // True when nothing waits (any more). `held`: the record whose lock the caller holds;
  // each other record's lock is waited for up to waitMs.
  bool Drain(const std::wstring& held, DWORD waitMs = 0) {
    if (count_.load() == 0) return true;
    EnterCriticalSection(&lock_);
    while (!waiting_.empty()) {
      Entry& e = waiting_.front();
      // The caller's lock is this record's: taking it again would wait for itself.
      const bool had = !held.empty() && SameFileName(held, e.record);
      RecordLockFile file(e.record, e.fallback);
      std::unique_ptr<RecordLock> lock;
      if (!had && !(lock = std::make_unique<RecordLock>(file, waitMs))->Held()) break;
      if (!e.journalLines.empty()) AppendLines(e.journal, e.journalLines);
      if (!e.logLines.empty()) AppendToRecord(e.log, e.logLines);
      waiting_.erase(waiting_.begin());
    }
    count_ = waiting_.size();
    if (waiting_.empty() && timer_) {
      DeleteTimerQueueTimer(nullptr, timer_, nullptr);  // from its own call: not waited for
      timer_ = nullptr;
    }
    LeaveCriticalSection(&lock_);
    return count_.load() == 0;
  }

 LateLines() { InitializeCriticalSection(&lock_); }

 private:
  static void CALLBACK OnTimer(void* self, BOOLEAN) { static_cast<LateLines*>(self)->Drain(std::wstring()); }
  CRITICAL_SECTION lock_;
  std::vector<Entry> waiting_;
  std::atomic<size_t> count_{0};
  HANDLE timer_ = nullptr;
};

// Made before the program's entry, while there is one thread, and kept as long as the
// process: its timer may run to the end.
LateLines* const g_lateLines = new LateLines;
LateLines& LateLines::Get() { return *g_lateLines; }

}  // namespace

bool WriteLateLines(DWORD waitMs) { return LateLines::Get().Drain(std::wstring(), waitMs); }

namespace {

// The lock file for a record that cannot be a file: beside the journal.
std::wstring LockBesideJournal(const std::wstring& journalPath) {
  return journalPath.empty() ? std::wstring()
                             : LockBeside(journalPath.substr(0, journalPath.find_last_of(L'\\') + 1));
}

}  // namespace

RecordWriter::RecordWriter(std::wstring logPath, std::wstring journalPath)
    : logPath_(std::move(logPath)),
      journalPath_(std::move(journalPath)),
      lock_(logPath_.empty() ? journalPath_ : logPath_, LockBesideJournal(journalPath_), true) {
  InitializeCriticalSection(&flushLock_);
  if (!journalPath_.empty()) {
    bool endsWithLine = true;
    journal_ = OpenForAppend(journalPath_, endsWithLine);
    journalLineEnd_ = !endsWithLine;
    if (!journal_) failed_ = true;
  }
  if (!CreateTimerQueueTimer(&timer_, nullptr, &RecordWriter::OnTimer, this, kFlushMs, kFlushMs,
                             WT_EXECUTEDEFAULT))
    timer_ = nullptr;
}

RecordWriter::~RecordWriter() {
  Close(0);  // closed before on the worker; the window's thread waits for no lock
  DeleteCriticalSection(&flushLock_);
}

void CALLBACK RecordWriter::OnTimer(void* self, BOOLEAN) {
  static_cast<RecordWriter*>(self)->Flush(kFlushMs);
}

void RecordWriter::AddLine(const std::string& line) {
  size_t most;
  {
    ExclusiveLock buffers(bufferLock_);
    if (!logPath_.empty()) logBuffer_ += line;
    if (journal_) journalBuffer_ += line;
    most = std::max(logBuffer_.size(), journalBuffer_.size());
  }
  // Past its bound the job waits for the lock: lines are never dropped.
  if (most >= kLateMost)
    Flush(RecordLock::kWaitMs);
  else if (most >= kFlushAtBytes)
    Flush(0);
}

// Called with the flush lock and the record's lock held.
bool RecordWriter::WriteJournal(std::string& lines) {
  if (lines.empty()) return true;
  if (journalLineEnd_) lines.insert(0, "\r\n");
  journalLineEnd_ = false;
  return WriteAll(journal_.get(), lines);
}

// Lines not written for want of the lock go back before those added meanwhile.
void RecordWriter::PutBack(std::string& log, std::string& journal) {
  ExclusiveLock buffers(bufferLock_);
  logBuffer_.insert(0, log);
  journalBuffer_.insert(0, journal);
}

void RecordWriter::Flush(DWORD waitMs) {
  EnterCriticalSection(&flushLock_);
  std::string log, journal;
  {
    ExclusiveLock buffers(bufferLock_);
    log.swap(logBuffer_);
    journal.swap(journalBuffer_);
  }
  if (!log.empty() || !journal.empty()) {
    RecordLock lock(lock_, waitMs);
    if (!lock.Held() || !LateLines::Get().Drain(lock_.Record())) {
      PutBack(log, journal);
    } else {
      bool ok = WriteJournal(journal);
      if (!log.empty()) ok = AppendToRecord(logPath_, log) && ok;
      if (!ok) failed_ = true;
    }
  }
  LeaveCriticalSection(&flushLock_);
}

void RecordWriter::FlushJournal() {
  EnterCriticalSection(&flushLock_);
  std::string journal, none;
  {
    ExclusiveLock buffers(bufferLock_);
    journal.swap(journalBuffer_);
  }
  if (!journal.empty()) {
    RecordLock lock(lock_, 0);
    if (!lock.Held() || !LateLines::Get().Drain(lock_.Record()))
      PutBack(none, journal);
    else if (!WriteJournal(journal))
      failed_ = true;
  }
  LeaveCriticalSection(&flushLock_);
}

void RecordWriter::Close(DWORD waitMs) {
  if (timer_) {
    // Waits for a flush the timer has started.
    DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
    timer_ = nullptr;
  }
  Flush(waitMs);
  {
    ExclusiveLock buffers(bufferLock_);
    if (!logBuffer_.empty() || !journalBuffer_.empty()) {
      // Still not had: the lines wait on, in order, and go out once it is.
      late_ = true;
      LateLines::Get().Add({logPath_.empty() ? journalPath_ : logPath_,
                            LockBesideJournal(journalPath_), logPath_, journalPath_,
                            std::move(logBuffer_), std::move(journalBuffer_)});
      logBuffer_.clear();
      journalBuffer_.clear();
    }
  }
  journal_.reset();
}

// ---- reading --------------------------------------------------------------------

LineReader::LineReader(const std::wstring& path)
    : file_(CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
  // The size is taken once: lines appended after the opening are not seen by this reader.
  LARGE_INTEGER size{};
  if (file_ && GetFileSizeEx(file_.get(), &size)) size_ = static_cast<ULONGLONG>(size.QuadPart);
}

bool LineReader::Load(ULONGLONG at, size_t most) {
  // The inner min keeps the subtraction from wrapping when the offset lies past the end. With a
  // size of 100, an offset of 90 and a limit of 1 MiB, 10 bytes are asked for.
  block_.resize(static_cast<size_t>(std::min<ULONGLONG>(most, size_ - std::min(at, size_))));
  blockStart_ = at;
  if (block_.empty()) return false;
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(at);
  o.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD n = 0;
  if (!ReadFile(file_.get(), &block_[0], static_cast<DWORD>(block_.size()), &n, &o)) n = 0;
  // After a failed read the block is empty, so no offset counts as inside it and the next call
  // loads again.
  block_.resize(n);
  return n > 0;
}

// A line longer than the reader takes: its kind alone (its first field and the tab after
// it, when that is short), so that it counts as what it is but is never read as one whole.
void LineReader::Cut(const char* start, size_t length, std::string& line) {
  const size_t tab = std::string(start, std::min<size_t>(length, kKindMost)).find('\t');
  line.assign(start, tab == std::string::npos ? 0 : tab + 1);
  cut_ = true;
}

bool LineReader::Next(std::string& line, ULONGLONG& offset) {
  cut_ = false;
  if (!file_ || pos_ >= size_) return false;
  if (pos_ < blockStart_ || pos_ >= blockStart_ + block_.size()) {
    if (!Load(pos_, kBlock)) return false;
  }
  size_t at = static_cast<size_t>(pos_ - blockStart_);
  size_t end = block_.find('\n', at);
  if (end == std::string::npos && blockStart_ + block_.size() < size_ && at > 0) {
    // The line runs past this block: read again from its start.
    if (!Load(pos_, kBlock)) return false;
    at = 0;
    end = block_.find('\n');
  }
  offset = pos_;
  const bool atEnd = blockStart_ + block_.size() >= size_;
  const size_t stop = end == std::string::npos ? block_.size() : end;
  if (stop - at > kLineMost || (end == std::string::npos && !atEnd)) {
    Cut(block_.data() + at, stop - at, line);
    // Its end, however far.
    ULONGLONG next = blockStart_ + stop;
    while (end == std::string::npos && next < size_) {
      if (!Load(next, kBlock)) return false;
      end = block_.find('\n');
      next = blockStart_ + (end == std::string::npos ? block_.size() : end);
    }
    pos_ = std::min(size_, next + 1);
    return true;
  }
  line.assign(block_, at, stop - at);
  pos_ = blockStart_ + (end == std::string::npos ? block_.size() : end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool LineReader::ReadAt(ULONGLONG offset, std::string& line) {
  // Lines are asked for from the end backwards: a block is read so that it ends just past
  // the line asked for, and serves the lines before it.
  if (offset < blockStart_ || offset >= blockStart_ + block_.size() ||
      block_.find('\n', static_cast<size_t>(offset - blockStart_)) == std::string::npos) {
    // For an offset of 5242880 in a 10 MiB file the block runs from 4259840 to 5308416: 64 KiB
    // from the line's start onwards, the rest before it. A line longer than that is left to Next,
    // which loads again from its start.
    const ULONGLONG end = std::min<ULONGLONG>(size_, offset + 64 * 1024);
    const ULONGLONG start = end > kBlock ? std::max<ULONGLONG>(end - kBlock, 0) : 0;
    if (!Load(std::min(start, offset), kBlock)) return false;
  }
  // This moves the forward position too: a later Next goes on behind this line.
  pos_ = offset;
  ULONGLONG ignored;
  return Next(line, ignored);
}

bool LineReader::Previous(std::string& line, ULONGLONG& offset) {
  cut_ = false;
  if (!file_ || back_ == 0) return false;
  // A block that ends at the line's end, and reaches as far back as a block may.
  auto loadEndingAt = [this](ULONGLONG end) {
    const ULONGLONG start = end > kBlock ? end - kBlock : 0;
    return Load(start, static_cast<size_t>(end - start)) && blockStart_ + block_.size() == end;
  };
  if (back_ <= blockStart_ || back_ > blockStart_ + block_.size()) {
    if (!loadEndingAt(back_)) return false;
  }
  size_t stop = static_cast<size_t>(back_ - blockStart_);
  if (stop > 0 && block_[stop - 1] == '\n') --stop;
  size_t newline = stop == 0 ? std::string::npos : block_.rfind('\n', stop - 1);
  if (newline == std::string::npos && blockStart_ > 0 && back_ - blockStart_ < kBlock) {
    // The line may begin before this block: one that ends where it ends reaches further.
    if (!loadEndingAt(back_)) return false;
    stop = static_cast<size_t>(back_ - blockStart_);
    if (stop > 0 && block_[stop - 1] == '\n') --stop;
    newline = stop == 0 ? std::string::npos : block_.rfind('\n', stop - 1);
  }
  const size_t begin = newline == std::string::npos ? 0 : newline + 1;
  if ((newline == std::string::npos && blockStart_ > 0) || stop - begin > kLineMost) {
    // Longer than the reader takes: its start is found, and its kind read there.
    ULONGLONG start = blockStart_ + begin;
    while (newline == std::string::npos && start > 0) {
      if (!loadEndingAt(start)) return false;
      newline = block_.rfind('\n');
      start = newline == std::string::npos ? blockStart_ : blockStart_ + newline + 1;
    }
    if (!Load(start, kKindMost)) return false;
    Cut(block_.data(), block_.size(), line);
    offset = back_ = start;
    return true;
  }
  line.assign(block_, begin, stop - begin);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  offset = back_ = blockStart_ + begin;
  return true;
}

bool LineReader::FirstLine(std::string& line) {
  // Neither pos_ nor back_ is touched, so a reading in progress keeps its place.
  if (!file_ || size_ == 0 || !Load(0, 64 * 1024)) return false;
  const size_t end = block_.find('\n');
  line.assign(block_, 0, end == std::string::npos ? block_.size() : end);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  block_.clear();  // a block so short serves no other line
  return true;
}

bool LineReader::LastLine(std::string& line) {
  if (!file_ || size_ == 0) return false;
  const ULONGLONG tail = std::min<ULONGLONG>(size_, 64 * 1024);
  if (!Load(size_ - tail, kBlock)) return false;
  size_t end = block_.size();
  while (end > 0 && (block_[end - 1] == '\n' || block_[end - 1] == '\r')) --end;
  const size_t nl = end == 0 ? std::string::npos : block_.rfind('\n', end - 1);
  if (nl == std::string::npos && blockStart_ > 0) {
    // Longer than the tail: read as reading backwards gives it.
    SeekBack(blockStart_ + end);
    ULONGLONG at = 0;
    return Previous(line, at);
  }
  const size_t begin = nl == std::string::npos ? 0 : nl + 1;
  line.assign(block_, begin, end - begin);
  return true;
}

}  // namespace pl
