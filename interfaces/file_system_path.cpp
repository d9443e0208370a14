// On Linux a narrow path is the file name's bytes, as std::filesystem takes and gives them.
#include "interfaces/file_system_path.h"

namespace quillaven {

std::filesystem::path FileSystemPath(const std::string& path) { return path; }

std::string NarrowPath(const std::filesystem::path& path) { return path.string(); }

bool IsHiddenEntry(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

}  // namespace quillaven
