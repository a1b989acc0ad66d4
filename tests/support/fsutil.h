// Folder trees and drop handles for the tests and the benchmark.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace plt {

// Creates every missing folder of a path, of any length.
void MakeDirs(const std::wstring& path);
// Removes a folder with everything in it, of any depth.
void RemoveTree(const std::wstring& path);
// Writes a file (creating its folders); false when it could not.
bool WriteFileData(const std::wstring& path, const std::string& content);
// Builds a drop handle as the shell does, with UTF-16 paths.
HDROP MakeDrop(const std::vector<std::wstring>& paths);

}  // namespace plt
