// Deriving the program's folders from the executable's path.
#include "base/program_paths.h"

namespace quillaven {

std::string ExtractFileDir(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

ProgramPaths DerivePaths(const std::string& exePath) {
  const std::string dir = ExtractFileDir(exePath);
  return {exePath, dir, dir + "jobs/", dir + "xml/", dir + "temp/", dir + "ambrel"};
}

}  // namespace quillaven
