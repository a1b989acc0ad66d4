#include "platform/text.h"

#include <windows.h>

namespace pl {
namespace {

std::wstring ToWideCp(const std::string& s, UINT cp) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::string FromWideCp(const std::wstring& w, UINT cp, DWORD flags, BOOL* usedDefault) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(cp, flags, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, usedDefault);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, flags, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr,
                      usedDefault);
  return s;
}

}  // namespace

std::wstring ToWide(const std::string& ansi) { return ToWideCp(ansi, CP_ACP); }
std::wstring FromUtf8(const std::string& utf8) { return ToWideCp(utf8, CP_UTF8); }
std::string ToUtf8(const std::wstring& wide) { return FromWideCp(wide, CP_UTF8, 0, nullptr); }

bool ToAnsiExact(const std::wstring& wide, std::string& ansi) {
  BOOL usedDefault = FALSE;
  std::string s = FromWideCp(wide, CP_ACP, WC_NO_BEST_FIT_CHARS, &usedDefault);
  // The round trip catches what the flag may let through.
  if (usedDefault || ToWide(s) != wide) return false;
  ansi = std::move(s);
  return true;
}

std::string ToAnsiLossy(const std::wstring& wide) {
  return FromWideCp(wide, CP_ACP, WC_NO_BEST_FIT_CHARS, nullptr);
}

std::string Ansi(const char* utf8) { return ToAnsiLossy(FromUtf8(utf8)); }

namespace {

LeadBytes ReadLeadBytes() {
  LeadBytes result;
  CPINFO info{};
  if (GetCPInfo(CP_ACP, &info)) {
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
      result.AddRange(info.LeadByte[i], info.LeadByte[i + 1]);
  }
  return result;
}

// Read before the program's entry, while there is one thread: both threads ask for it.
const LeadBytes g_leadBytes = ReadLeadBytes();

}  // namespace

const LeadBytes& SystemLeadBytes() { return g_leadBytes; }

std::wstring LowerCase(std::wstring s) {
  if (!s.empty()) CharLowerBuffW(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

}  // namespace pl
