// The program's exceptions. Handlers catch none; the message dispatch boundary shows them.
#pragma once
#include <exception>
#include <string>

namespace pl {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A refused file operation, with the operating-system error code.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code);
  EInOutError(int code, std::string message) : Exception(std::move(message)), ErrorCode(code) {}
  int ErrorCode;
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

std::string InOutErrorMessage(int code);

}  // namespace pl
