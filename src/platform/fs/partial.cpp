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

std::wstring PartialCopyNameOf(const std::wstring& target, DWORD pid, ULONGLONG time,
                               ULONGLONG n) {
  const std::wstring token = Hex(pid) + L"-" + Hex(time) + L"-" + Hex(n);
  const std::wstring folder = ExtractFilePath(target);
  return folder + L"." + target.substr(folder.size()) + L"." + token + kPartialSuffix;
}

std::wstring PartialCopyName(const std::wstring& target) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return PartialCopyNameOf(target, GetCurrentProcessId(), FileTimeValue(now), ++g_partialCounter);
}

ULONGLONG ReservePartialNames(size_t count) {
  return g_partialCounter.fetch_add(static_cast<unsigned>(count)) + 1ull;
}

bool ReadPartialCopyName(const std::wstring& path, DWORD& owner, ULONGLONG& named) {
  const std::wstring name = path.substr(ExtractFilePath(path).size());
  const size_t n = sizeof kPartialSuffix / sizeof kPartialSuffix[0] - 1;
  if (name.size() <= n + 1 || name[0] != L'.' ||
      name.compare(name.size() - n, n, kPartialSuffix) != 0)
    return false;
  // The token before the suffix: three runs of hexadecimal digits joined by "-", the
  // process's id, the time and a counter.
  const std::wstring rest = name.substr(0, name.size() - n);
  const size_t dot = rest.rfind(L'.');
  if (dot == std::wstring::npos || dot == 0) return false;
  int runs = 1;
  size_t digits = 0;
  ULONGLONG value[3] = {0, 0, 0};
  for (size_t i = dot + 1; i < rest.size(); ++i) {
    const wchar_t c = rest[i];
    const int digit = HexDigitValue(c, HexCase::Lower);
    if (c == L'-' && digits > 0 && runs < 3) {
      ++runs;
      digits = 0;
    } else if (digit >= 0 && digits < 16) {
      ++digits;
      value[runs - 1] = value[runs - 1] * 16 + static_cast<ULONGLONG>(digit);
    } else {
      return false;
    }
  }
  if (runs != 3 || digits == 0 || value[0] == 0 || value[0] > MAXDWORD) return false;
  owner = static_cast<DWORD>(value[0]);
  named = value[1];
  return true;
}

DWORD PartialCopyOwner(const std::wstring& path) {
  DWORD owner = 0;
  ULONGLONG named = 0;
  return ReadPartialCopyName(path, owner, named) ? owner : 0;
}

bool IsPartialCopyName(const std::wstring& path) { return PartialCopyOwner(path) != 0; }

}  // namespace pl
