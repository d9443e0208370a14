// The executable's path from GetModuleFileNameA, in a buffer grown until the path fits.
#include "platform/win32/executable_path_win32.h"

#include <windows.h>

#include "base/program_paths.h"

namespace quillaven {
namespace {

inline constexpr DWORD kLongestPath = 32768;

}  // namespace

std::string ExecutablePath() {
  for (DWORD size = MAX_PATH; size <= kLongestPath; size *= 2) {
    std::string path(size, '\0');
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), size);
    if (length == 0) return std::string();
    if (length < size) return path.substr(0, length);
  }
  return std::string();
}

std::string ExecutableFolder() { return ExtractFileDir(ExecutablePath()); }

}  // namespace quillaven
