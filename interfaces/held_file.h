// A file this program holds open and locked, read through the descriptor that holds it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillaven {

class HeldFile {
 public:
  // Closing the file frees its lock.
  virtual ~HeldFile() = default;
  // Moves the read position to the start of the file; false when it cannot be moved.
  virtual bool Rewind() = 0;
  // Reads up to size bytes into buffer: the number read, 0 at the end of the file, -1 when the
  // read fails.
  virtual std::int64_t Read(char* buffer, std::size_t size) = 0;
};

}  // namespace quillaven
