// FileReplacer on a POSIX file system: a new file beside the old one, then rename.
#pragma once

#include <string>

#include "interfaces/file_replacer.h"

namespace quillaven {

// The text goes into a file of a name no one else holds, made exclusively in the same folder
// without following links, with the old file's mode and owner, flushed to the disk before it is
// renamed over the old one.
class PosixFileReplacer : public FileReplacer {
 public:
  void Replace(const std::string& path, const std::string& text) const override;
};

}  // namespace quillaven
