#include "platform/fs/partial.h"

#include <atomic>

#include "platform/numbers.h"
#include "rules/numtext.h"
#include "rules/pathrules.h"

namespace pl {

namespace {

constexpr wchar_t kPartialSuffix[] = L".pathleap-partial";
std::atomic<unsigned> g_partialCounter{0};

std::wstring Hex(ULONGLONG v) { return HexText<wchar_t>(v); }

}  // namespace

std::wstring PartialCopyName(const std::wstring& target) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::wstring token = Hex(GetCurrentProcessId()) + L"-" + Hex(FileTimeValue(now)) +
                             L"-" + Hex(++g_partialCounter);
  const std::wstring folder = ExtractFilePath(target);
  return folder + L"." + target.substr(folder.size()) + L"." + token + kPartialSuffix;
}

DWORD PartialCopyOwner(const std::wstring& path) {
  const std::wstring name = path.substr(ExtractFilePath(path).size());
  const size_t n = sizeof kPartialSuffix / sizeof kPartialSuffix[0] - 1;
  if (name.size() <= n + 1 || name[0] != L'.' ||
      name.compare(name.size() - n, n, kPartialSuffix) != 0)
    return 0;
  // The token before the suffix: three runs of hexadecimal digits joined by "-", the first
  // the process's id.
  const std::wstring rest = name.substr(0, name.size() - n);
  const size_t dot = rest.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return 0;
  int runs = 1;
  size_t digits = 0;
  ULONGLONG pid = 0;
  for (size_t i = dot + 1; i < rest.size(); ++i) {
    const wchar_t c = rest[i];
    const int digit = HexDigitValue(c, HexCase::Lower);
    if (c == L'-' && digits > 0) {
      ++runs;
      digits = 0;
    } else if (digit >= 0) {
      ++digits;
      if (runs == 1) pid = pid * 16 + static_cast<ULONGLONG>(digit);
    } else {
      return 0;
    }
  }
  return runs == 3 && digits > 0 && pid > 0 && pid <= MAXDWORD ? static_cast<DWORD>(pid) : 0;
}

bool IsPartialCopyName(const std::wstring& path) { return PartialCopyOwner(path) != 0; }

}  // namespace pl
