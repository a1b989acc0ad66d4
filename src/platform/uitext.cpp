/*
 * Settles the display language once, then builds counts and remaining times in it.
 */
#include "platform/uitext.h"

#include <windows.h>

#include <atomic>

#include "rules/intread.h"

namespace pl::uitext {

namespace {
// -1 until asked; read from the worker as well as the window's thread.
std::atomic<int> g_japanese{-1};
}  // namespace

bool Japanese() {
  int japanese = g_japanese.load(std::memory_order_relaxed);
  // Two threads may both find -1 here; each stores the same answer, so relaxed order is enough.
  if (japanese < 0) {
    japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? 1 : 0;
    g_japanese.store(japanese, std::memory_order_relaxed);
  }
  return japanese != 0;
}

std::wstring Grouped(long long n) {
  std::wstring digits = DecimalText<wchar_t>(n);
  const int first = digits.empty() || digits[0] != L'-' ? 0 : 1;
  // Going from the right keeps the positions still to come valid; "-123456" gets one comma at 4,
  // then stops at 1, after the sign.
  for (int at = static_cast<int>(digits.size()) - 3; at > first; at -= 3) digits.insert(at, L",");
  return digits;
}

std::wstring CountOf(long long n, const Noun& noun) {
  return Grouped(n) + (Japanese() ? noun.ja : n == 1 ? noun.one : noun.many);
}

std::wstring TimeLeft(long long seconds) {
  // 90 stays in seconds; 91 gives (91 + 30) / 60 = 2 minutes.
  if (seconds <= 90) return T(kTimeLeftPrefix) + Grouped(seconds) + T(kTimeLeftSuffix);
  return T(kTimeLeftMinutesPrefix) + CountOf((seconds + 30) / 60, kMinutesLeft);
}

void SetJapaneseForTesting(int japanese) { g_japanese.store(japanese < 0 ? -1 : japanese != 0); }

}  // namespace pl::uitext
