#include "platform/uitext.h"

#include <windows.h>

#include <atomic>

namespace pl::uitext {

namespace {
// -1 until asked; read from the worker as well as the window's thread.
std::atomic<int> g_japanese{-1};
}  // namespace

bool Japanese() {
  int japanese = g_japanese.load(std::memory_order_relaxed);
  if (japanese < 0) {
    japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? 1 : 0;
    g_japanese.store(japanese, std::memory_order_relaxed);
  }
  return japanese != 0;
}

void SetJapaneseForTesting(int japanese) { g_japanese.store(japanese < 0 ? -1 : japanese != 0); }

}  // namespace pl::uitext
