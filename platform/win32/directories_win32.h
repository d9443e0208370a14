// Directories over GetFileAttributesA and CreateDirectoryA, with paths in the ANSI code page.
#pragma once

#include "interfaces/directories.h"

namespace quillaven {

class Win32Directories : public Directories {
 public:
  bool DirectoryExists(const std::string& path) override;
  bool CreateDir(const std::string& path) override;
};

}  // namespace quillaven
