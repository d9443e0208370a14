// Win32SyncedFileAppender: CreateFileA with FILE_APPEND_DATA, WriteFile, FlushFileBuffers.
#include "platform/win32/synced_file_appender_win32.h"

#include <windows.h>

#include <cerrno>

#include "interfaces/last_in_out_error.h"
#include "platform/win32/file_handle.h"

namespace quillaven {
namespace {

// The failing call's code, kept for LastInOutError past the handle's closing.
[[noreturn]] void ThrowLastError(DWORD fallback) {
  const DWORD code = GetLastError();
  SetLastError(code == ERROR_SUCCESS ? fallback : code);
  throw LastInOutError(EIO);
}

}  // namespace

void Win32SyncedFileAppender::AppendSynced(const std::string& path, const std::string& text) const {
  FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw LastInOutError(EIO);
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(text.size() - done);
    if (!WriteFile(file.Get(), text.data() + done, size, &written, nullptr) || written == 0)
      ThrowLastError(ERROR_WRITE_FAULT);
    done += written;
  }
  if (!FlushFileBuffers(file.Get())) ThrowLastError(ERROR_WRITE_FAULT);
  if (!CloseHandle(file.Release())) throw LastInOutError(EIO);
}

}  // namespace quillaven
