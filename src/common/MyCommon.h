// Command-line switches and folder paths of the running program.
#pragma once
#include <string>

// TrimTrailingDelims and AddTrailingDelim are the path rules' own.
#include "rules/pathrules.h"

namespace pl {

// Number of the first argument that is the switch /letter, -letter or +letter; 0 if none.
int FindSwitch(const std::wstring& letter);
// That argument without its first two characters; empty for a number below 1.
std::wstring SwitchValue(int number);
// Creates the folder with its missing parents; true when it is a folder afterwards.
// An empty path raises EInOutError "ディレクトリを作成できません".
bool MakeFolder(const std::wstring& path);

}  // namespace pl
