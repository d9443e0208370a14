// On Windows a narrow path is in the ANSI code page, as the system's 8-bit calls take it; the
// C++ library's file system reads narrow paths otherwise, so they go to it as UTF-16.
#include "interfaces/file_system_path.h"

#include <windows.h>

namespace quillaven {

std::filesystem::path FileSystemPath(const std::string& path) {
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  const int size = MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
  std::wstring wide(size, L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), size);
  return wide;
}

std::string NarrowPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), length, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

// Files are hidden by their attributes; a leading "." means nothing on Windows.
bool IsHiddenEntry(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
}

}  // namespace quillaven
