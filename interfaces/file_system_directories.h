// Directories over the standard library's file system operations.
#pragma once

#include "interfaces/directories.h"

namespace quillaven {

class FileSystemDirectories : public Directories {
 public:
  bool DirectoryExists(const std::string& path) override;
  bool CreateDir(const std::string& path) override;
};

}  // namespace quillaven
