// Replacing a file's whole content in one step, so a failed save leaves the old file whole.
#pragma once

#include <string>

namespace quillaven {

class FileReplacer {
 public:
  virtual ~FileReplacer() = default;
  // Makes text the whole content of the file at path, creating it when missing; a link at path
  // stays a link and the file it leads to gets the text. Throws EFCreateError (path) when the file
  // cannot be written or replaced; the old content then stays.
  virtual void Replace(const std::string& path, const std::string& text) const = 0;
};

}  // namespace quillaven
