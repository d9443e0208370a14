// The program's error hierarchy: what the platform layer raises and the exception box shows.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace quillaven {

// Root of every error the program raises on purpose; carries the text the user sees.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  const std::string Message() const { return what(); }
};

// A file that cannot be opened for reading ("Cannot open file <path>").
class EFOpenError : public Exception {
 public:
  explicit EFOpenError(const std::string& path) : Exception("Cannot open file " + path) {}
};

// A file that cannot be created or replaced ("Cannot create file <path>").
class EFCreateError : public Exception {
 public:
  explicit EFCreateError(const std::string& path) : Exception("Cannot create file " + path) {}
};

// A failed read, write or open of a text file; carries the operating system's error code.
class EInOutError : public Exception {
 public:
  EInOutError(int errorCode, const std::string& message)
      : Exception(message), errorCode_(errorCode) {}
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

// A failure of the hand-off socket layer.
class ESocketError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace quillaven

namespace quillaven {

// The socket layer's text for a failed call: "Windows socket error: <message> (<code>), on API
// '<call>'".
inline ESocketError SocketError(const std::string& message, int code, const std::string& call) {
  return ESocketError("Windows socket error: " + message + " (" + std::to_string(code) +
                      "), on API '" + call + "'");
}

}  // namespace quillaven

namespace quillaven {

// The exception box's text for message: "." is appended when the message is not empty and its
// last character sorts after ".".
inline std::string ExceptionBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

// The message of error as the box takes it: an Exception's own, empty for anything else.
inline std::string ExceptionMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& exception) {
    return exception.Message();
  } catch (...) {
    return std::string();
  }
}

}  // namespace quillaven
