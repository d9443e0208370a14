// Win32FileReplacer: CreateFileA with CREATE_NEW for the new file, FlushFileBuffers, and
// MoveFileExA with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH.
#include "platform/win32/file_replacer_win32.h"

#include <windows.h>

#include <atomic>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

// A name beside path that no other file has: the process and a count in it, made with CREATE_NEW.
HANDLE CreateBeside(const std::string& path, std::string& temp) {
  static std::atomic<unsigned> count{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp =
        path + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(++count) + ".tmp";
    const HANDLE file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteWhole(HANDLE file, const std::string& text) {
  DWORD written = 0;
  return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size() && FlushFileBuffers(file);
}

}  // namespace

void Win32FileReplacer::Replace(const std::string& path, const std::string& text) const {
  // An existing file must itself be writable, as when it is overwritten in place.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    throw EFCreateError(path);
  std::string temp;
  const HANDLE file = CreateBeside(path, temp);
  if (file == INVALID_HANDLE_VALUE) throw EFCreateError(path);
  const bool written = WriteWhole(file, text);
  CloseHandle(file);
  if (!written || !MoveFileExA(temp.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(temp.c_str());
    throw EFCreateError(path);
  }
}

}  // namespace quillaven
