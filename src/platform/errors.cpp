#include "platform/errors.h"

#include <windows.h>

#include <cstdio>

#include "platform/text.h"

namespace pl {

std::string InOutErrorMessage(int code) {
  switch (code) {
    case 2: return Ansi("ファイルが見つかりません");
    case 3: return Ansi("ファイル名の指定が間違っています");
    case 4: return Ansi("オープンしたファイルが多すぎます");
    case 5: return Ansi("ファイルへのアクセスが拒否されました");
    case 100: return Ansi("ファイルの末尾以降を読み込みました");
    case 101: return Ansi("ディスクがいっぱいです");
    case 106: return Ansi("入力値が数値ではありません");
    default: {
      std::string fmt = Ansi("I/O エラー (%d)");
      char buf[128];
      std::snprintf(buf, sizeof buf, fmt.c_str(), code);
      return buf;
    }
  }
}

EInOutError::EInOutError(int code) : Exception(InOutErrorMessage(code)), ErrorCode(code) {}

namespace {
std::string OleMessage(long hr) {
  char* text = nullptr;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<char*>(&text),
                           0, nullptr);
  std::string msg;
  if (n && text) {
    msg.assign(text, n);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r' || msg.back() == ' '))
      msg.pop_back();
  }
  if (text) LocalFree(text);
  if (msg.empty()) {
    std::string fmt = Ansi("OLE エラー %.8x");
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt.c_str(), static_cast<unsigned>(hr));
    msg = buf;
  }
  return msg;
}
}  // namespace

EOleSysError::EOleSysError(long hr) : Exception(OleMessage(hr)), ErrorCode(hr) {}

EIntfCastError::EIntfCastError() : Exception(Ansi("Interface はサポートされていません")) {}

}  // namespace pl
