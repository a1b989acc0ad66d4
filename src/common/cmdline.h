// Command-line splitting and the /F, /T switches.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "common/mbcs.h"

namespace pl {

// Words of a command line; word 0 is the program name as typed. Blanks and control bytes
// separate words, double quotes group and are dropped, a backslash escapes nothing.
std::vector<std::string> SplitCommandLine(const std::string& line, const LeadBytes& lb);

using SameTextFn = std::function<bool(const std::string&, const std::string&)>;

// args[0] is the program; returns the number of the first argument that starts with
// "/", "-" or "+" and the letter, in either case; 0 when none does.
int FindSwitch(const std::string& letter, const std::vector<std::string>& args,
               const SameTextFn& same);
// Argument n without its first two bytes; empty for n < 1 or past the last.
std::string SwitchValue(int n, const std::vector<std::string>& args);

}  // namespace pl
