#include "platform/args.h"

#include <windows.h>

#include <vector>

#include "common/cmdline.h"
#include "platform/text.h"

namespace pl {
namespace {

bool g_override = false;
std::string g_program, g_line;

std::string ProgramPath() {
  if (g_override) return g_program;
  std::string buf(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
    if (n < buf.size()) return buf.substr(0, n);
    buf.resize(buf.size() * 2);
  }
}

std::vector<std::string> Words() {
  return SplitCommandLine(g_override ? g_line : std::string(GetCommandLineA()),
                          SystemLeadBytes());
}

}  // namespace

std::string ParamStr(int index) {
  if (index == 0) return ProgramPath();
  auto words = Words();
  if (index < 0 || static_cast<std::size_t>(index) >= words.size()) return std::string();
  return words[static_cast<std::size_t>(index)];
}

int ParamCount() { return static_cast<int>(Words().size()) - 1; }

void SetArgsForTesting(const std::string& programPath, const std::string& commandLine) {
  g_override = true;
  g_program = programPath;
  g_line = commandLine;
}

void ResetArgs() { g_override = false; }

}  // namespace pl
