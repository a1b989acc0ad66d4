// Command-line switches and folder paths of the running program.
#pragma once
#include <string>
#include <vector>

// TrimTrailingDelims and AddTrailingDelim are the path rules' own.
#include "rules/pathrules.h"

namespace pl {

// Number of the first argument that is the switch /letter, -letter or +letter; 0 if none.
int FindSwitch(const std::wstring& letter);
// That argument without its first two characters; empty for a number below 1.
std::wstring SwitchValue(int number);
// The words after /D (-D, +D, either case) as full paths, the names of a drop: a shortcut
// that takes drops ends in /D, and the shell adds the dropped names after it. Switches are
// looked for only before it. A word with a "/" stays as it is: the system would read it as a
// backslash.
std::vector<std::wstring> DropNames();
// The pair a start takes: the folders /F and /T name (with one trailing backslash), else the
// root of the program's drive and the program's folder. True when /T named the destination.
// A switch that names no folder leaves what it named in missingSource or missingDestination.
bool StartFolders(std::wstring& source, std::wstring& destination,
                  std::wstring* missingSource = nullptr, std::wstring* missingDestination = nullptr);
// Creates the folder with its missing parents; true when it is a folder afterwards.
// An empty path raises EInOutError "ディレクトリを作成できません".
bool MakeFolder(const std::wstring& path);

}  // namespace pl
