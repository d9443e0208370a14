// A folder exists when its attributes can be read and say it is one; creation makes one level.
#include "platform/win32/directories_win32.h"

#include <windows.h>

namespace quillaven {

bool Win32Directories::DirectoryExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32Directories::CreateDir(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

}  // namespace quillaven
