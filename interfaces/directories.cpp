// Folder test and creation with std::filesystem; errors become false, never exceptions.
#include "interfaces/directories.h"

#include <filesystem>
#include <system_error>

#include "interfaces/file_system_path.h"

namespace quillaven {

bool FileSystemDirectories::DirectoryExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(FileSystemPath(path), error);
}

bool FileSystemDirectories::CreateDir(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::create_directory(FileSystemPath(path), error) && !error;
}

}  // namespace quillaven
