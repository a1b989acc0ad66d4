// A settings file read and written through the Windows profile functions. Its text stays in
// the system's ANSI code page, as it always was; only its file name is UTF-16.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/handles.h"

namespace pl {

class TIniFile {
 public:
  // Holds the file's lock from here until the object goes.
  explicit TIniFile(std::wstring fileName);
  // Flushes the profile functions' cache for the file.
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::wstring& FileName() const { return fileName_; }
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  // The key's value, or nothing when the section does not hold the key.
  std::optional<std::string> Find(const std::string& section, const std::string& key) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  // Raise EIniFileException when the file cannot be written.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Writes the value, or with none removes the key; false where the file cannot be written.
  bool WriteQuietly(const std::string& section, const std::string& key, const std::string* value);

 private:
  std::wstring fileName_;
  std::string ansiName_;  // what the ANSI profile functions are given
  MutexLock lock_;
  // What was read, present or not: the lock keeps the file as read until the object goes.
  // A load or save reads a few keys; a list is all it takes.
  struct Known {
    std::string section, key;
    std::optional<std::string> value;
  };
  mutable std::vector<Known> read_;
  std::vector<Known>::iterator FindKnown(const std::string& section, const std::string& key) const;
  // A section is read whole on its first key: one file read instead of one per key. Where
  // its text could read otherwise than key by key (a line without "=", a quoted or very
  // long value), its keys are read one by one.
  struct Listing {
    std::string section;
    bool whole;
  };
  mutable std::vector<Listing> listed_;
  bool ListSection(const std::string& section) const;
};

}  // namespace pl
