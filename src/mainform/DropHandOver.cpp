#include "mainform/DropHandOver.h"

#include <cwchar>

#include "common/MyCommon.h"
#include "platform/fs/pathtext.h"
#include "platform/owner.h"

namespace pl {

std::wstring HandOverBlock(const HandOver& drop) {
  std::wstring block = drop.source + L'\0' + drop.destination + L'\0';
  for (const std::wstring& name : drop.names) block += name + L'\0';
  return block + L'\0';
}

bool ReadHandOver(const void* data, size_t bytes, HandOver& drop) {
  if (!data || bytes % sizeof(wchar_t) || bytes > kHandOverMaxBytes) return false;
  const wchar_t* const block = static_cast<const wchar_t*>(data);
  const size_t size = bytes / sizeof(wchar_t);
  // At least a source, a destination and the final zero; no empty text before the end.
  if (size < 5 || block[size - 1] || block[size - 2]) return false;
  drop = HandOver();
  size_t texts = 0;
  for (size_t at = 0; at + 1 < size; ++texts) {
    const size_t length = wcsnlen(block + at, size - at);
    if (length == 0 || length > 32767) return false;
    std::wstring text(block + at, length);
    at += length + 1;
    if (texts == 0)
      drop.source.swap(text);
    else if (texts == 1)
      drop.destination.swap(text);
    else
      drop.names.push_back(std::move(text));
  }
  return texts >= 2;
}

namespace {

// The user's own windows only, in the user's own session: a drop names the user's files.
bool OfThisUser(HWND window) {
  DWORD process = 0, session = 0, ownSession = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId()) return true;
  if (!ProcessIdToSessionId(process, &session) ||
      !ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) || session != ownSession)
    return false;
  const std::vector<BYTE> user = ProcessUserSid(process);
  return !user.empty() && user == CurrentUserSid();
}

}  // namespace

// A window that does not answer within the time is passed over: the new process then
// takes the drop itself.
bool HandOverDrop(const HandOver& drop) {
  const std::wstring block = HandOverBlock(drop);
  const size_t bytes = block.size() * sizeof(wchar_t);
  if (bytes > kHandOverMaxBytes) return false;
  COPYDATASTRUCT data{kHandOverMark, static_cast<DWORD>(bytes), const_cast<wchar_t*>(block.data())};
  const UINT query = RegisterWindowMessageW(kHandOverQueryName);
  if (!query) return false;
  for (HWND w = FindWindowExW(nullptr, nullptr, L"TForm1", nullptr); w;
       w = FindWindowExW(nullptr, w, L"TForm1", nullptr)) {
    DWORD_PTR answer = 0;
    if (!OfThisUser(w) ||
        !SendMessageTimeoutW(w, query, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 2000, &answer) ||
        answer != static_cast<DWORD_PTR>(kHandOverAnswer))
      continue;
    if (SendMessageTimeoutW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                            SMTO_ABORTIFHUNG | SMTO_BLOCK, 10000, &answer) &&
        answer == TRUE)
      return true;
  }
  return false;
}

// The pair as the window would take it at its start; folders made full, as the open window
// compares them with its own.
bool HandOverStartDrop() {
  HandOver drop;
  drop.names = DropNames();
  if (drop.names.empty()) return false;
  StartFolders(drop.source, drop.destination);
  drop.source = FullPath(drop.source);
  drop.destination = FullPath(drop.destination);
  return HandOverDrop(drop);
}

}  // namespace pl
