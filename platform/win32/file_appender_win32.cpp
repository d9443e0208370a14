// Win32FileAppender: CreateFileA with FILE_APPEND_DATA, WriteFile, CloseHandle.
#include "platform/win32/file_appender_win32.h"

#include <windows.h>

#include <cerrno>

#include "interfaces/last_in_out_error.h"

namespace quillaven {

// A failure's code is the one the failing call left, which LastInOutError takes.
void Win32FileAppender::Append(const std::string& path, const std::string& text) const {
  const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw LastInOutError(EIO);
  DWORD written = 0;
  if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    const DWORD code = GetLastError();
    CloseHandle(file);
    SetLastError(code == ERROR_SUCCESS ? ERROR_WRITE_FAULT : code);
    throw LastInOutError(EIO);
  }
  if (!CloseHandle(file)) throw LastInOutError(EIO);
}

}  // namespace quillaven
