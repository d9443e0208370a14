// Reading a small file whole: only a regular file, and never more of it than a bound.
#pragma once

#include <cstddef>
#include <string>

namespace quillaven {

class FileReader {
 public:
  virtual ~FileReader() = default;
  // The whole content of the file at path (a link is followed). Throws EFOpenError (path) when
  // it is not a regular file (a folder, a device, a pipe), cannot be opened or read, or holds
  // more than maxSize bytes. Never waits for a writer, and never reads more than maxSize + 1
  // bytes.
  virtual std::string ReadWhole(const std::string& path, std::size_t maxSize) const = 0;
};

}  // namespace quillaven
