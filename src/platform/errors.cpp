/*
 * Turns error codes into the texts the program's exceptions carry. Each constructor here settles
 * its message before the base class stores it, so a handler only reads finished strings. File
 * codes go through a fixed table, while OLE codes ask Windows first and fall back to the number.
 */
#include "platform/errors.h"

#include <windows.h>

#include "platform/text.h"
#include "platform/uitext.h"
#include "rules/intread.h"
#include "rules/numtext.h"

namespace pl {

// utf8_ is declared after message_, so it converts the stored text; the parameter is already moved
// from.
Exception::Exception(std::wstring message, std::wstring detail)
    : message_(std::move(message)), detail_(std::move(detail)), utf8_(ToUtf8(message_)) {}

std::wstring InOutErrorMessage(int code) {
  switch (code) {
    case 2: return uitext::T(uitext::kFileNotFound);
    case 3: return uitext::T(uitext::kInvalidFileName);
    case 4: return uitext::T(uitext::kTooManyOpenFiles);
    case 5: return uitext::T(uitext::kAccessDenied);
    case 100: return uitext::T(uitext::kReadBeyondEnd);
    case 101: return uitext::T(uitext::kDiskFull);
    case 106: return uitext::T(uitext::kNotANumber);
    // Code 32, say, gives the prefix, "32" and the closing parenthesis.
    default: return uitext::T(uitext::kIoErrorPrefix) + DecimalText<wchar_t>(code) + L")";
  }
}

EInOutError::EInOutError(int code, std::wstring detail)
    : Exception(InOutErrorMessage(code), std::move(detail)), ErrorCode(code) {}

std::wstring SystemExplanation(unsigned long code) {
  wchar_t* text = nullptr;
  // Windows allocates the buffer, hence the LocalFree below; inserts are ignored because no
  // arguments are passed for them.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring msg;
  if (n && text) {
    msg.assign(text, n);
    // System texts usually end in a line break, which would spoil a message joined to other text.
    while (!msg.empty() && (msg.back() == L'\n' || msg.back() == L'\r' || msg.back() == L' '))
      msg.pop_back();
  }
  if (text) LocalFree(text);
  return msg;
}

namespace {
std::wstring OleMessage(long hr) {
  std::wstring msg = SystemExplanation(static_cast<DWORD>(hr));
  if (msg.empty()) {
    msg = uitext::T(uitext::kOleErrorPrefix) + HexText<wchar_t>(static_cast<unsigned long>(hr), 8);
  }
  return msg;
}
}  // namespace

EOleSysError::EOleSysError(long hr) : Exception(OleMessage(hr)), ErrorCode(hr) {}

EIntfCastError::EIntfCastError() : Exception(uitext::T(uitext::kInterfaceNotSupported)) {}

}  // namespace pl
