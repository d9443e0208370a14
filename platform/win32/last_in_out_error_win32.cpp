// On Windows the system's own code and message for a failed file operation, as the C library
// knows neither: it maps the code that the failing call left onto an errno of its own.
#include "interfaces/last_in_out_error.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/system_message.h"

namespace quillaven {

EInOutError LastInOutError(int libraryCode) {
  const DWORD code = GetLastError();
  if (code != ERROR_SUCCESS) {
    const std::string message = SystemMessage(code);
    if (!message.empty()) return EInOutError(static_cast<int>(code), message);
  }
  return EInOutError(libraryCode, std::strerror(libraryCode));
}

}  // namespace quillaven
