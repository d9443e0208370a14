// FileReader on Windows: a file on a disk opened for reading as the C library opens it; a device,
// a pipe or a folder is refused unread.
#pragma once

#include <string>

#include "interfaces/file_reader.h"

namespace quillaven {

class Win32FileReader : public FileReader {
 public:
  // Throws EFOpenError when path is not a file on a disk that can be read whole, or is longer
  // than maxSize bytes.
  std::string ReadWhole(const std::string& path, std::size_t maxSize) const override;
};

}  // namespace quillaven
