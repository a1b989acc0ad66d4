#include "platform/text.h"

#include <windows.h>

namespace pl {

std::wstring ToWideCp(const std::string& s, UINT cp) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::wstring ToWide(const std::string& ansi) { return ToWideCp(ansi, CP_ACP); }

std::string FromWide(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr,
                      nullptr);
  return s;
}

std::string Ansi(const char* utf8) { return FromWide(ToWideCp(utf8, CP_UTF8)); }

const LeadBytes& SystemLeadBytes() {
  static const LeadBytes lb = [] {
    LeadBytes result;
    CPINFO info{};
    if (GetCPInfo(CP_ACP, &info)) {
      for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
        result.AddRange(info.LeadByte[i], info.LeadByte[i + 1]);
    }
    return result;
  }();
  return lb;
}

std::string AnsiLower(std::string s) {
  if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

}  // namespace pl
