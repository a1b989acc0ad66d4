// Folder trees and drop handles for the tests and the benchmark.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace plt {

// Creates every missing folder of a path.
void MakeDirs(const std::string& path);
// Removes a folder with everything in it, also below MAX_PATH's reach.
void RemoveTree(const std::string& path);
// Builds a drop handle as the shell does.
HDROP MakeDrop(const std::vector<std::string>& paths);

}  // namespace plt
