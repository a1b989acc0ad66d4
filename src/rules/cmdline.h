// Command-line splitting and the /F, /T switches, on ANSI bytes or on UTF-16 characters.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "rules/mbcs.h"

namespace pl {

// Words of a command line; word 0 is the program name as typed. Blanks and control
// characters separate words, double quotes group and are dropped, a backslash escapes
// nothing. In an ANSI line a double-byte character is one step.
std::vector<std::string> SplitCommandLine(const std::string& line, const LeadBytes& lb);
std::vector<std::wstring> SplitCommandLine(const std::wstring& line);

using SameTextFn = std::function<bool(const std::string&, const std::string&)>;
using SameTextFnW = std::function<bool(const std::wstring&, const std::wstring&)>;

// args[0] is the program; returns the number of the first argument that starts with
// "/", "-" or "+" and the letter, in either case; 0 when none does.
int FindSwitch(const std::string& letter, const std::vector<std::string>& args,
               const SameTextFn& same);
int FindSwitch(const std::wstring& letter, const std::vector<std::wstring>& args,
               const SameTextFnW& same);
// Argument n without its first two units; empty for n < 1 or past the last.
std::string SwitchValue(int n, const std::vector<std::string>& args);
std::wstring SwitchValue(int n, const std::vector<std::wstring>& args);

}  // namespace pl
