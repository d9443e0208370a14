// FileReader over a non-blocking open and fstat: a pipe, a device or a folder is refused unread.
#pragma once

#include <string>

#include "interfaces/file_reader.h"

namespace quillaven {

class PosixFileReader : public FileReader {
 public:
  // Throws EFOpenError when path is not a regular file that can be read whole, or is longer than
  // maxSize bytes.
  std::string ReadWhole(const std::string& path, std::size_t maxSize) const override;
};

}  // namespace quillaven
