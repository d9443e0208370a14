// The program's folders, all derived from where the executable lies, in the path style of the
// platform the program is built for (the build picks the source that defines it) or of another.
#pragma once

#include <string>
#include <string_view>

namespace quillaven {

// How a platform spells the program's paths: the separator that ends a folder's name and the
// suffix of an executable's file name.
struct PathStyle {
  char separator;
  std::string_view executableSuffix;
};

inline constexpr PathStyle kPosixPathStyle{'/', ""};
inline constexpr PathStyle kWindowsPathStyle{'\\', ".exe"};

// The style of the platform the program is built for; the build picks the source that defines it.
extern const PathStyle kNativePathStyle;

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
