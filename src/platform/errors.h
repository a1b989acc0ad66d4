// The program's exceptions. Handlers catch none; the message dispatch boundary shows them.
#pragma once
#include <exception>
#include <string>

namespace pl {

class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message, std::wstring detail = {});
  // The message as the error box's first line.
  const std::wstring& Message() const { return message_; }
  // What the error concerns (a file, a folder), for the lines below; may be empty.
  const std::wstring& Detail() const { return detail_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  std::wstring message_, detail_;
  std::string utf8_;
};

// A refused file operation, with the operating-system error code.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code, std::wstring detail = {});
  EInOutError(int code, std::wstring message, std::wstring detail)
      : Exception(std::move(message), std::move(detail)), ErrorCode(code) {}
  int ErrorCode;
};

// A stop the user asked for: ends the work in hand without a box.
class EAbort : public Exception {
 public:
  EAbort() : Exception(std::wstring()) {}
};

class EIniFileException : public Exception {
 public:
  using Exception::Exception;
};

class EOleSysError : public Exception {
 public:
  explicit EOleSysError(long hr);
  long ErrorCode;
};

class EIntfCastError : public Exception {
 public:
  EIntfCastError();
};

std::wstring InOutErrorMessage(int code);
// The system's own explanation of an error code, in the user's language; empty when it has
// none.
std::wstring SystemExplanation(unsigned long code);

}  // namespace pl
