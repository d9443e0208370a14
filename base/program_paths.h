// The program's folders, all derived from where the executable lies.
#pragma once

#include <string>
#include <string_view>

#include "base/path_style.h"

namespace quillaven {

// Every folder ends in the platform's separator ("/" on Linux, "\" on Windows).
struct ProgramPaths {
  std::string ExePath;     // the executable itself
  std::string ExeDir;      // its folder
  std::string JobsDir;     // ExeDir + "jobs" + separator
  std::string XmlDir;      // ExeDir + "xml" + separator
  std::string TempDir;     // ExeDir + "temp" + separator
  std::string AmbrelPath;  // ExeDir + "ambrel" + the executable suffix ("ambrel.exe" on Windows)
};

// The folder part of path up to and including its last separator; empty when it has none.
std::string ExtractFileDir(const std::string& path, const PathStyle& style = kNativePathStyle);

// The folder name below dir (which ends in a separator), ending in a separator itself.
std::string SubfolderPath(const std::string& dir, std::string_view name,
                          const PathStyle& style = kNativePathStyle);

ProgramPaths DerivePaths(const std::string& exePath, const PathStyle& style = kNativePathStyle);

}  // namespace quillaven
