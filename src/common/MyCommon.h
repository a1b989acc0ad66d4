// Command-line switches and folder paths of the running program.
#pragma once
#include <string>

namespace pl {

// Number of the first argument that is the switch /letter, -letter or +letter; 0 if none.
int FindSwitch(const std::string& letter);
// That argument without its first two bytes; empty for a number below 1.
std::string SwitchValue(int number);
std::string TrimTrailingDelims(const std::string& path);
std::string AddTrailingDelim(const std::string& path);
// Creates the folder with its missing parents; true when it is a folder afterwards.
// An empty path raises EInOutError "ディレクトリを作成できません".
bool MakeFolder(const std::string& path);
// The creation walk: each missing level with CreateDirectoryA, outermost first.
bool ForceDirectories(const std::string& path);

}  // namespace pl
