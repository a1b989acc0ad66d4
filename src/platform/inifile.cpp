#include "platform/inifile.h"

#include <windows.h>

#include <cstdio>

#include "common/intread.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace pl {
namespace {

// The profile functions rewrite the whole file on every write. Instances of the program
// sharing one file would lose each other's keys when two of those rewrites overlap, so
// every call holds a lock named after the file; keys still interleave one by one.
class ProfileLock {
 public:
  explicit ProfileLock(const std::string& fileName) {
    std::string name = AnsiLower(fileName);
    unsigned long hash = 5381;
    for (unsigned char c : name) hash = hash * 33 + c;
    std::string mutexName = "Local\\PathLeap-settings-" + std::to_string(hash);
    mutex_ = CreateMutexA(nullptr, FALSE, mutexName.c_str());
    if (mutex_) {
      DWORD r = WaitForSingleObject(mutex_, 10000);
      owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
  }
  ~ProfileLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool owned_ = false;
};

}  // namespace

TIniFile::~TIniFile() {
  ProfileLock lock(fileName_);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, fileName_.c_str());
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  ProfileLock lock(fileName_);
  char buf[2048];
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), buf, sizeof buf,
                                     fileName_.c_str());
  return std::string(buf, n);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key,
                              int32_t def) const {
  return ReadIntegerText(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  BOOL written;
  {
    ProfileLock lock(fileName_);
    written = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                         fileName_.c_str());
  }
  if (!written) {
    std::string fmt = Ansi("%s に書き込めません");
    std::string msg = fmt;
    msg.replace(msg.find("%s"), 2, fileName_);
    throw EIniFileException(msg);
  }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace pl
