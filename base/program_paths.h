// The program's folders, all derived from where the executable lies.
#pragma once

#include <string>

namespace quillaven {

struct ProgramPaths {
  std::string ExePath;     // the executable itself
  std::string ExeDir;      // its folder, ending in "/"
  std::string JobsDir;     // ExeDir + "jobs/"
  std::string XmlDir;      // ExeDir + "xml/"
  std::string TempDir;     // ExeDir + "temp/"
  std::string AmbrelPath;  // ExeDir + "ambrel"
};

// The folder part of path up to and including its last "/"; empty when it has none.
std::string ExtractFileDir(const std::string& path);

ProgramPaths DerivePaths(const std::string& exePath);

}  // namespace quillaven
