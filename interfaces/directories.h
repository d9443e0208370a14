// Testing for and creating the program's working folders: the interface, and its implementation
// over the standard library's file system operations.
#pragma once

#include <string>

namespace quillaven {

class Directories {
 public:
  virtual ~Directories() = default;
  // True when path names an existing folder (a link to one counts).
  virtual bool DirectoryExists(const std::string& path) = 0;
  // Creates the last level of path; false when it could not be created.
  virtual bool CreateDir(const std::string& path) = 0;
};

// Directories over std::filesystem; an error is false, never an exception.
class FileSystemDirectories : public Directories {
 public:
  bool DirectoryExists(const std::string& path) override;
  bool CreateDir(const std::string& path) override;
};

}  // namespace quillaven
