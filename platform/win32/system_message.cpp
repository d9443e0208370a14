// FormatMessageA in the ANSI code page, trimmed as the class library trims it; and on Windows the
// system's own code and message for a failed file operation, as the C library knows neither: it
// maps the code that the failing call left onto an errno of its own.
#include "platform/win32/system_message.h"

#include <windows.h>

#include <cstring>

#include "interfaces/last_in_out_error.h"

namespace quillaven {

std::string SystemMessage(unsigned long code) {
  char* buffer = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string message(buffer != nullptr ? buffer : "", length);
  LocalFree(buffer);
  while (!message.empty() &&
         (static_cast<unsigned char>(message.back()) <= ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

EInOutError LastInOutError(int libraryCode) {
  const DWORD code = GetLastError();
  if (code != ERROR_SUCCESS) {
    const std::string message = SystemMessage(code);
    if (!message.empty()) return EInOutError(static_cast<int>(code), message);
  }
  return EInOutError(libraryCode, std::strerror(libraryCode));
}

}  // namespace quillaven
