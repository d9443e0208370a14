// Testing for and creating the program's working folders.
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

}  // namespace quillaven
