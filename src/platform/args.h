// The process's argument list: argument 0 is the program's own full path.
#pragma once
#include <string>

namespace pl {

std::wstring ParamStr(int index);
int ParamCount();
// Tests that run a form in their own process give it a program path and command line.
void SetArgsForTesting(const std::wstring& programPath, const std::wstring& commandLine);
void ResetArgs();

}  // namespace pl
