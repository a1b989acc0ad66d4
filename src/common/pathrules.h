// Path rules on byte strings whose separator is the backslash 0x5C.
#pragma once
#include <string>

#include "common/mbcs.h"

namespace pl {

std::string TrimTrailingDelims(std::string path, const LeadBytes& lb);
std::string AddTrailingDelim(const std::string& path, const LeadBytes& lb);
// One trailing separator removed, if there is one.
std::string ExcludeTrailingDelim(const std::string& path, const LeadBytes& lb);

// "C:" for a drive path, "\\server\share" for a network path, else empty.
std::string ExtractFileDrive(const std::string& path, const LeadBytes& lb);
// Up to and including the last "\" or ":".
std::string ExtractFilePath(const std::string& path, const LeadBytes& lb);
// The folder holding the file, without its trailing "\" unless that follows a drive.
std::string ExtractFileDir(const std::string& path, const LeadBytes& lb);
// Everything from the last dot of the last component replaced by ext.
std::string ChangeFileExt(const std::string& path, const std::string& ext, const LeadBytes& lb);

// The link name used for a destination folder: its last component, "root" for a drive.
std::string LinkNameFor(const std::string& destination, const LeadBytes& lb);

// Case-insensitive for ASCII letters only.
bool AsciiSameText(const std::string& a, const std::string& b);

}  // namespace pl
