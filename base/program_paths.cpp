// Deriving the program's folders from the executable's path.
#include "base/program_paths.h"

namespace quillaven {

// Cuts a path after its last separator and appends fixed names to the result, so every folder is
// plain text work and the disk is never consulted.
std::string ExtractFileDir(const std::string& path, const PathStyle& style) {
  const auto separator = path.rfind(style.separator);
  // Keeping the separator lets callers append names directly: "/opt/q/app" gives "/opt/q/". A bare
  // "app" gives "", and the derived folders become relative, such as "jobs/".
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string SubfolderPath(const std::string& dir, std::string_view name, const PathStyle& style) {
  std::string path = dir;
  path.append(name);
  path += style.separator;
  return path;
}

ProgramPaths DerivePaths(const std::string& exePath, const PathStyle& style) {
  const std::string dir = ExtractFileDir(exePath, style);
  std::string ambrel = dir + "ambrel";
  ambrel.append(style.executableSuffix);
  return {exePath,
          dir,
          SubfolderPath(dir, "jobs", style),
          SubfolderPath(dir, "xml", style),
          SubfolderPath(dir, "temp", style),
          ambrel};
}

}  // namespace quillaven
