// Conversions between UTF-16 and the running ANSI code page.
#pragma once
#include <string>

#include "rules/mbcs.h"

namespace pl {

std::wstring ToWide(const std::string& ansi);
// A UTF-8 text (a literal of the source) as UTF-16.
std::wstring FromUtf8(const std::string& utf8);
std::string ToUtf8(const std::wstring& wide);
// True when the code page spells the text exactly (no best-fit look-alike, no default
// character); ansi then holds it.
bool ToAnsiExact(const std::wstring& wide, std::string& ansi);
// Best effort: characters the code page lacks become its default character.
std::string ToAnsiLossy(const std::wstring& wide);
// A text written in UTF-8 in the source, turned into the system code page.
std::string Ansi(const char* utf8);
// Lead bytes of the running ANSI code page.
const LeadBytes& SystemLeadBytes();
// The system's lower-case mapping over the whole string.
std::wstring LowerCase(std::wstring s);

}  // namespace pl
