/*
 * Checks that a record's path names a plain log file and, if so, starts a program to show it.
 * OpenRecordFile asks KindOfRecord first and goes on only for a plain file; the other outcomes
 * return a status text ending in the path or program concerned.
 */
#include "mainform/RecordOpen.h"

#include "platform/fs/pathtext.h"
#include "platform/ui_seam.h"
#include "platform/uitext.h"

namespace pl {

RecordKind KindOfRecord(const std::wstring& path) {
  // The name decides which program the shell would pick: only ".log", with no stream or
  // other suffix after it.
  const size_t name = path.find_last_of(L"\\/") + 1;
  // Without a separator, find_last_of gives npos and adding 1 wraps to 0, so the whole path counts
  // as the name. The five characters leave at least one before the suffix: "a.log" passes, ".log"
  // alone does not.
  if (path.size() < name + 5 || path.find(L':', name) != std::wstring::npos ||
      !SameFileName(path.substr(path.size() - 4), L".log"))
    return RecordKind::NotPlain;
  const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? RecordKind::Missing
                                                                          : RecordKind::NotPlain;
  }
  constexpr DWORD kNotPlain =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  return attributes & kNotPlain ? RecordKind::NotPlain : RecordKind::Plain;
}

std::wstring OpenRecordFile(HWND owner, const std::wstring& path) {
  namespace t = uitext;
  switch (KindOfRecord(path)) {
    case RecordKind::Missing: return t::T(t::kNoRecordYet) + path;
    case RecordKind::NotPlain: return t::T(t::kRecordNotPlain) + path;
    case RecordKind::Plain: break;
  }
  std::wstring program = Ui().ProgramFor(L".log");
  if (program.empty()) {
    wchar_t system[MAX_PATH];
    // A result of MAX_PATH or more is the size needed, not a length written, so the buffer then
    // holds no usable path.
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return t::T(t::kNoProgramForRecord) + path;
    program = std::wstring(system, n) + L"\\notepad.exe";
  }
  // The program is started, not the record: what the file holds never runs.
  if (!Ui().StartProgram(owner, L"open", program, L"\"" + path + L"\"", L"", SW_SHOW))
    return t::T(t::kRecordProgramFailed) + program;
  return std::wstring();
}

}  // namespace pl
