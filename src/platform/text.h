// Texts of the program: byte strings in the running ANSI code page.
#pragma once
#include <string>

#include "common/mbcs.h"

namespace pl {

// A text written in UTF-8 in the source, turned into the system code page.
std::string Ansi(const char* utf8);
std::wstring ToWide(const std::string& ansi);
std::string FromWide(const std::wstring& wide);
// Lead bytes of the running ANSI code page.
const LeadBytes& SystemLeadBytes();
// CharLowerBuffA over the whole string.
std::string AnsiLower(std::string s);

}  // namespace pl
