#include "platform/inifile.h"

#include <windows.h>

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/intread.h"
#include "rules/pathrules.h"

namespace pl {
namespace {

// The profile functions rewrite the whole file on every write. Instances of the program
// sharing one file would lose each other's keys when two of those rewrites overlap, so
// each load or save holds a lock named after the file.
std::wstring LockName(const std::wstring& fileName) {
  unsigned long hash = 5381;
  for (wchar_t c : LowerCase(fileName)) hash = hash * 33 + static_cast<unsigned long>(c);
  return L"Local\\PathLeap-settings-" + DecimalText<wchar_t>(static_cast<long long>(hash));
}

// The ANSI name of the file: exact where the code page spells it, else through the short
// name of its folder.
std::string AnsiFileName(const std::wstring& fileName) {
  std::string ansi;
  if (ToAnsiExact(fileName, ansi)) return ansi;
  const std::wstring folder = ExtractFilePath(fileName);
  std::wstring shortFolder(MAX_PATH, L'\0');
  DWORD n = GetShortPathNameW(folder.c_str(), &shortFolder[0], MAX_PATH);
  std::string name;
  if (n > 0 && n < MAX_PATH && ToAnsiExact(fileName.substr(folder.size()), name)) {
    shortFolder.resize(n);
    if (ToAnsiExact(shortFolder, ansi)) return ansi + name;
  }
  return ToAnsiLossy(fileName);
}

}  // namespace

TIniFile::TIniFile(std::wstring fileName)
    : fileName_(std::move(fileName)), ansiName_(AnsiFileName(fileName_)),
      lock_(LockName(fileName_)) {}

TIniFile::~TIniFile() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, ansiName_.c_str()); }

std::vector<TIniFile::Known>::iterator TIniFile::FindKnown(const std::string& section,
                                                           const std::string& key) const {
  auto it = read_.begin();
  while (it != read_.end() && (it->section != section || it->key != key)) ++it;
  return it;
}

// Each profile read opens the file again; one that was read is not asked twice.
std::optional<std::string> TIniFile::Find(const std::string& section,
                                          const std::string& key) const {
  const auto known = FindKnown(section, key);
  if (known != read_.end()) return known->value;
  // A default no stored value can be tells a missing key from an empty one.
  static const char kMissing[] = "\x01";
  char buf[2048];
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), kMissing, buf,
                                           sizeof buf, ansiName_.c_str());
  std::optional<std::string> value;
  if (!(n == 1 && buf[0] == kMissing[0])) value = std::string(buf, n);
  read_.push_back({section, key, value});
  return value;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  const std::optional<std::string> value = Find(section, key);
  return value ? *value : def;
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
  // Read again if asked: the file holds what the profile functions made of the value.
  const auto known = FindKnown(section, key);
  if (known != read_.end()) read_.erase(known);
  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), ansiName_.c_str()))
    throw EIniFileException(fileName_ + uitext::kCannotWriteSuffix);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, DecimalText<char>(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace pl
