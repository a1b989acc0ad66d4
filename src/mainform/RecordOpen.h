// Opening the record for the user to read, from the main window or any other of its
// windows: never silent, and never the record itself started as a program.
#pragma once
#include <windows.h>

#include <string>

namespace pl {

// What lies at the record's path: a plain file, nothing yet, or something that is not to be
// opened (a folder, a link or another reparse point, a device, a name not ending in ".log").
enum class RecordKind { Plain, Missing, NotPlain };
RecordKind KindOfRecord(const std::wstring& path);

// Starts the program the shell gives ".log" files, else Notepad from the system folder,
// with the record's path as its one argument. Returns what the status bar is to say
// instead when nothing was started, else empty.
std::wstring OpenRecordFile(HWND owner, const std::wstring& path);

}  // namespace pl
