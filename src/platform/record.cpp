#include "platform/record.h"

#include "platform/files.h"
#include "platform/text.h"

namespace pl {

namespace {
constexpr DWORD kFlushEveryMs = 1000;
constexpr size_t kFlushAtBytes = 64 * 1024;
}  // namespace

bool RecordFile::Open() {
  if (file_) return true;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExW(LongPath(path_).c_str(), GetFileExInfoStandard, &data) &&
      (data.nFileSizeHigh != 0 || data.nFileSizeLow > kRotateSize))
    MoveFileExW(LongPath(path_).c_str(), LongPath(path_ + L".1").c_str(),
                MOVEFILE_REPLACE_EXISTING);
  file_.reset(CreateFileW(LongPath(path_).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  failed_ = !file_;
  lastFlush_ = GetTickCount();
  return !failed_;
}

// Converted straight onto the end of the buffer: a line is added for every file moved.
void RecordFile::Add(const std::vector<std::wstring>& fields) {
  if (failed_) return;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) buffer_ += '\t';
    const std::wstring& field = fields[i];
    if (field.empty()) continue;
    const size_t at = buffer_.size();
    buffer_.resize(at + field.size() * 3);
    const int n = WideCharToMultiByte(CP_UTF8, 0, field.data(), static_cast<int>(field.size()),
                                      &buffer_[at], static_cast<int>(field.size() * 3), nullptr,
                                      nullptr);
    buffer_.resize(at + static_cast<size_t>(n > 0 ? n : 0));
    // Tabs and line ends would split the line; in UTF-8 they are single bytes.
    for (size_t k = at; k < buffer_.size(); ++k)
      if (buffer_[k] == '\t' || buffer_[k] == '\r' || buffer_[k] == '\n') buffer_[k] = ' ';
  }
  buffer_ += "\r\n";
  if (buffer_.size() >= kFlushAtBytes || GetTickCount() - lastFlush_ >= kFlushEveryMs) Flush();
}

void RecordFile::Flush() {
  lastFlush_ = GetTickCount();
  if (buffer_.empty() || failed_) return;
  DWORD written = 0;
  failed_ = !file_ ||
            !WriteFile(file_.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &written,
                       nullptr) ||
            written != buffer_.size();
  buffer_.clear();
}

void RecordFile::Close() {
  Flush();
  file_.reset();
}

std::vector<std::vector<std::wstring>> RecordFile::ReadAll(const std::wstring& path) {
  std::vector<std::vector<std::wstring>> lines;
  for (const std::wstring& name : {path + L".1", path}) {
    FileHandle h(CreateFileW(LongPath(name).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    if (!h) continue;
    std::string data;
    char chunk[65536];
    DWORD n = 0;
    while (ReadFile(h.get(), chunk, sizeof chunk, &n, nullptr) && n) data.append(chunk, n);
    for (size_t start = 0; start < data.size();) {
      size_t end = data.find('\n', start);
      if (end == std::string::npos) end = data.size();
      std::string line = data.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::vector<std::wstring> fields;
      for (size_t f = 0;;) {
        const size_t tab = line.find('\t', f);
        fields.push_back(FromUtf8(line.substr(f, tab == std::string::npos ? tab : tab - f)));
        if (tab == std::string::npos) break;
        f = tab + 1;
      }
      lines.push_back(std::move(fields));
    }
  }
  return lines;
}

}  // namespace pl
