/*
 * Answers argument queries from the process's own path and command line, read afresh at each call,
 * or from the pair that SetArgsForTesting stores until ResetArgs.
 */
#include "platform/args.h"

#include <windows.h>

#include <vector>

#include "rules/cmdline.h"

namespace pl {
namespace {

bool g_override = false;
std::wstring g_program, g_line;

std::wstring ProgramPath() {
  if (g_override) return g_program;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
    // A result equal to the buffer size means the path was cut, so the buffer doubles, from 260 to
    // 520 and on; a failed call returns 0 and gives an empty string.
    if (n < buf.size()) return buf.substr(0, n);
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::wstring> Words() {
  return SplitCommandLine(g_override ? g_line : std::wstring(GetCommandLineW()));
}

}  // namespace

std::wstring ParamStr(int index) {
  if (index == 0) return ProgramPath();
  auto words = Words();
  if (index < 0 || static_cast<std::size_t>(index) >= words.size()) return std::wstring();
  return words[static_cast<std::size_t>(index)];
}

int ParamCount() { return static_cast<int>(Words().size()) - 1; }

void SetArgsForTesting(const std::wstring& programPath, const std::wstring& commandLine) {
  g_override = true;
  g_program = programPath;
  g_line = commandLine;
}

void ResetArgs() { g_override = false; }

}  // namespace pl
