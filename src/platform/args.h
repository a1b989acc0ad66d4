// The process's argument list: argument 0 is the program's own full path.
#pragma once
#include <string>

namespace pl {

std::string ParamStr(int index);
int ParamCount();
// Tests that run a form in their own process give it a program path and command line.
void SetArgsForTesting(const std::string& programPath, const std::string& commandLine);
void ResetArgs();

}  // namespace pl
