// FileReplacer on Windows: a new file of a unique name beside the old one, flushed, then moved over
// it in one step.
#pragma once

#include "interfaces/file_replacer.h"

namespace quillaven {

class Win32FileReplacer : public FileReplacer {
 public:
  // Throws EFCreateError (path) when the old file cannot be written, or the new one cannot be
  // made, written or moved over it; the old content then stays.
  void Replace(const std::string& path, const std::string& text) const override;
};

}  // namespace quillaven
