// A record kept as a text file of tab-separated UTF-8 lines, appended to as work goes on.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "platform/handles.h"

namespace pl {

class RecordFile {
 public:
  // Past this size the file becomes "<name>.1" (one old file kept) before more is added.
  static constexpr DWORD kRotateSize = 1024 * 1024;

  explicit RecordFile(std::wstring path) : path_(std::move(path)) {}
  ~RecordFile() { Close(); }
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const std::wstring& Path() const { return path_; }
  // Opens for appending, first moving a file past the size aside; false when it cannot be.
  bool Open();
  // One line of fields; written out at least once a second, and by Flush.
  void Add(const std::vector<std::wstring>& fields);
  void Flush();
  void Close();
  // A write failed or the file could not be opened: what was added since is lost, the work
  // goes on.
  bool Failed() const { return failed_; }

  // Every line of the old file and then the current one, split into fields; a line cut off
  // or not in UTF-8 comes as far as it can be read.
  static std::vector<std::vector<std::wstring>> ReadAll(const std::wstring& path);

 private:
  std::wstring path_;
  FileHandle file_;
  std::string buffer_;
  DWORD lastFlush_ = 0;
  bool failed_ = false;
};

}  // namespace pl
