#include "platform/record.h"

#include <algorithm>

#include "platform/fs/pathtext.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "rules/numtext.h"

namespace pl {

namespace {

constexpr size_t kFlushAtBytes = 64 * 1024;
constexpr DWORD kLockWaitMs = 5000;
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

bool ProcessIdentity::SameUser(const ProcessIdentity& o) const {
  return !machine.empty() && !user.empty() && SameFileName(machine, o.machine) &&
         SameFileName(user, o.user);
}

bool ProcessIdentity::Running() const {
  const ProcessIdentity& me = Current();
  if (SameProcess(me)) return true;
  if (!SameUser(me) || pid == 0) return false;
  KernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
  return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT &&
         ProcessStart(process.get()) == start;
}

RecordLineBuilder& RecordLineBuilder::Start() {
  line_.clear();
  empty_ = true;
  return *this;
}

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

// ---- the shared lock and the append -------------------------------------------

HANDLE RecordMutex(const std::wstring& recordPath) {
  // The name comes from the full path without regard to case: every spelling of one record
  // meets at one lock.
  std::wstring full = FullPath(recordPath);
  CharUpperBuffW(&full[0], static_cast<DWORD>(full.size()));
  ULONGLONG hash = 14695981039346656037ull;
  for (wchar_t c : full) hash = (hash ^ static_cast<ULONGLONG>(c)) * 1099511628211ull;
  const std::wstring name = L"PathLeap-record-" + HexText<wchar_t>(hash, 16);
  // Every session's processes share it where the system lets them; else this session's.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
  return mutex ? mutex : CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
}

RecordLock::RecordLock(const std::wstring& recordPath) : mutex_(RecordMutex(recordPath)), own_(true) {
  Take();
}

RecordLock::RecordLock(HANDLE mutex) : mutex_(mutex) { Take(); }

void RecordLock::Take() {
  if (!mutex_) return;
  const DWORD w = WaitForSingleObject(mutex_, kLockWaitMs);
  held_ = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
}

RecordLock::~RecordLock() {
  if (held_) ReleaseMutex(mutex_);
  if (own_ && mutex_) CloseHandle(mutex_);
}

namespace {

// A file opened for appending, shared for reading and writing; whether its last byte is a
// line end (true for an empty file).
FileHandle OpenForAppend(const std::wstring& path, bool& endsWithLine) {
  FileHandle file(CreateFileW(LongPath(path).c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  endsWithLine = true;
  LARGE_INTEGER size{};
  if (file && GetFileSizeEx(file.get(), &size) && size.QuadPart > 0) {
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

bool WriteAll(HANDLE file, const std::string& data) {
  DWORD written = 0;
  return WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
         written == data.size();
}

}  // namespace

bool AppendLines(const std::wstring& path, const std::string& lines) {
  bool endsWithLine = true;
  FileHandle file = OpenForAppend(path, endsWithLine);
  return file && WriteAll(file.get(), endsWithLine ? lines : "\r\n" + lines);
}

// ---- the writer -----------------------------------------------------------------

RecordWriter::RecordWriter(std::wstring logPath, std::wstring journalPath)
    : logPath_(std::move(logPath)), journalPath_(std::move(journalPath)) {
  InitializeCriticalSection(&flushLock_);
  mutex_.reset(RecordMutex(logPath_.empty() ? journalPath_ : logPath_));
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
  Close();
  DeleteCriticalSection(&flushLock_);
}

void CALLBACK RecordWriter::OnTimer(void* self, BOOLEAN) {
  static_cast<RecordWriter*>(self)->Flush();
}

void RecordWriter::AddLine(const std::string& line) {
  AcquireSRWLockExclusive(&bufferLock_);
  if (!logPath_.empty()) logBuffer_ += line;
  if (journal_) journalBuffer_ += line;
  const bool full = logBuffer_.size() >= kFlushAtBytes || journalBuffer_.size() >= kFlushAtBytes;
  ReleaseSRWLockExclusive(&bufferLock_);
  if (full) Flush();
}

// Called with the flush lock and the record's lock held.
bool RecordWriter::WriteJournal(std::string& lines) {
  if (lines.empty()) return true;
  if (journalLineEnd_) lines.insert(0, "\r\n");
  journalLineEnd_ = false;
  return WriteAll(journal_.get(), lines);
}

void RecordWriter::Flush() {
  EnterCriticalSection(&flushLock_);
  std::string log, journal;
  AcquireSRWLockExclusive(&bufferLock_);
  log.swap(logBuffer_);
  journal.swap(journalBuffer_);
  ReleaseSRWLockExclusive(&bufferLock_);
  if (!log.empty() || !journal.empty()) {
    RecordLock lock(mutex_.get());
    bool ok = WriteJournal(journal);
    if (!log.empty()) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      if (GetFileAttributesExW(LongPath(logPath_).c_str(), GetFileExInfoStandard, &data) &&
          !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          Join64(data.nFileSizeHigh, data.nFileSizeLow) > kRotateSize)
        MoveFileExW(LongPath(logPath_).c_str(), LongPath(logPath_ + L".1").c_str(),
                    MOVEFILE_REPLACE_EXISTING);
      ok = AppendLines(logPath_, log) && ok;
    }
    if (!ok) failed_ = true;
  }
  LeaveCriticalSection(&flushLock_);
}

void RecordWriter::FlushJournal() {
  EnterCriticalSection(&flushLock_);
  std::string journal;
  AcquireSRWLockExclusive(&bufferLock_);
  journal.swap(journalBuffer_);
  ReleaseSRWLockExclusive(&bufferLock_);
  if (!journal.empty()) {
    RecordLock lock(mutex_.get());
    if (!WriteJournal(journal)) failed_ = true;
  }
  LeaveCriticalSection(&flushLock_);
}

void RecordWriter::Close() {
  if (timer_) {
    // Waits for a flush the timer has started.
    DeleteTimerQueueTimer(nullptr, timer_, INVALID_HANDLE_VALUE);
    timer_ = nullptr;
  }
  Flush();
  journal_.reset();
}

// ---- reading --------------------------------------------------------------------

LineReader::LineReader(const std::wstring& path)
    : file_(CreateFileW(LongPath(path).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)) {
  LARGE_INTEGER size{};
  if (file_ && GetFileSizeEx(file_.get(), &size)) size_ = static_cast<ULONGLONG>(size.QuadPart);
}

bool LineReader::Load(ULONGLONG at, size_t most) {
  block_.resize(static_cast<size_t>(std::min<ULONGLONG>(most, size_ - std::min(at, size_))));
  blockStart_ = at;
  if (block_.empty()) return false;
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(at);
  o.OffsetHigh = static_cast<DWORD>(at >> 32);
  DWORD n = 0;
  if (!ReadFile(file_.get(), &block_[0], static_cast<DWORD>(block_.size()), &n, &o)) n = 0;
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
    const ULONGLONG end = std::min<ULONGLONG>(size_, offset + 64 * 1024);
    const ULONGLONG start = end > kBlock ? std::max<ULONGLONG>(end - kBlock, 0) : 0;
    if (!Load(std::min(start, offset), kBlock)) return false;
  }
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
