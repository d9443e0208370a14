// FormatMessageA in the ANSI code page, trimmed as the class library trims it.
#include "platform/win32/system_message.h"

#include <windows.h>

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

}  // namespace quillaven
