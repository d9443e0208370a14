// A file this program holds open and locked, read through the descriptor that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "interfaces/file_identity.h"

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
  // Appends what is left of the file, from the read position to its end, to text; false when a
  // read fails. Reads block by block until Read says the end; a file that knows its size may
  // stop sooner.
  virtual bool ReadToEnd(std::string& text);
  // Which file is held, as it was when it was opened; none when the system cannot tell.
  virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }
  // Its size and modification time as they were when it was opened; none when the system cannot
  // tell.
  virtual std::optional<FileStamp> Stamp() const { return std::nullopt; }
};

}  // namespace quillaven
