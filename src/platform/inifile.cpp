#include "platform/inifile.h"

#include <windows.h>

#include <algorithm>
#include <cctype>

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

// Keys are the program's own ASCII names; the profile functions match them in any case.
bool SameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y && !(x < 0x80 && y < 0x80 && std::tolower(x) == std::tolower(y))) return false;
  }
  return true;
}

// The profile functions' own trimming around keys and values.
std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A value read key by key comes through a buffer of this size.
constexpr DWORD kValueBuffer = 2048;

}  // namespace

TIniFile::TIniFile(std::wstring fileName)
    : fileName_(std::move(fileName)), ansiName_(AnsiFileName(fileName_)),
      lock_(LockName(fileName_)) {}

TIniFile::~TIniFile() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, ansiName_.c_str()); }

std::vector<TIniFile::Known>::iterator TIniFile::FindKnown(const std::string& section,
                                                           const std::string& key) const {
  auto it = read_.begin();
  while (it != read_.end() && (it->section != section || !SameKey(it->key, key))) ++it;
  return it;
}

bool TIniFile::ListSection(const std::string& section) const {
  std::string text(4096, '\0');
  DWORD n;
  for (;;) {
    n = GetPrivateProfileSectionA(section.c_str(), &text[0], static_cast<DWORD>(text.size()),
                                  ansiName_.c_str());
    if (n + 2 < text.size()) break;
    if (text.size() >= 1u << 20) return false;
    text.assign(text.size() * 2, '\0');
  }
  std::vector<Known> keys;
  for (size_t start = 0; start < n;) {
    const size_t end = std::min<size_t>(text.find('\0', start), n);
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    if (!value.empty() && (value[0] == '"' || value[0] == '\'')) return false;
    if (value.size() >= kValueBuffer - 1) return false;
    bool seen = false;  // the first of keys spelled alike is the one read
    for (const Known& k : keys) seen = seen || SameKey(k.key, key);
    if (!seen) keys.push_back({section, key, value});
  }
  read_.insert(read_.end(), keys.begin(), keys.end());
  return true;
}

// Each profile read opens the file again; one that was read is not asked twice.
std::optional<std::string> TIniFile::Find(const std::string& section,
                                          const std::string& key) const {
  auto known = FindKnown(section, key);
  if (known != read_.end()) return known->value;
  auto listing = listed_.begin();
  while (listing != listed_.end() && listing->section != section) ++listing;
  if (listing == listed_.end()) {
    listed_.push_back({section, ListSection(section)});
    listing = listed_.end() - 1;
    known = FindKnown(section, key);
    if (known != read_.end()) return known->value;
  }
  if (listing->whole) {
    read_.push_back({section, key, std::nullopt});
    return std::nullopt;
  }
  // A default no stored value can be tells a missing key from an empty one.
  static const char kMissing[] = "\x01";
  char buf[kValueBuffer];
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

bool TIniFile::WriteQuietly(const std::string& section, const std::string& key,
                            const std::string* value) {
  // Read again if asked: the file holds what the profile functions made of the value.
  const auto known = FindKnown(section, key);
  if (known != read_.end()) read_.erase(known);
  for (Listing& listing : listed_)
    if (listing.section == section) listing.whole = false;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value ? value->c_str() : nullptr,
                                    ansiName_.c_str()) != FALSE;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!WriteQuietly(section, key, &value))
    throw EIniFileException(fileName_ + uitext::T(uitext::kCannotWriteSuffix));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, DecimalText<char>(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace pl
