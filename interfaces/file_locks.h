// Locking a job's files for as long as the job is listed, and reading a ticket under a lock.
#pragma once

#include <memory>
#include <string>

#include "interfaces/held_file.h"

namespace quillaven {

class FileLocks {
 public:
  virtual ~FileLocks() = default;
  // Opens the existing file path for reading and locks it against every other opener, without
  // waiting; null when it cannot be opened or another opener holds it.
  virtual std::unique_ptr<HeldFile> LockFile(const std::string& path) = 0;
  // The whole content of path, read under a shared lock. Throws EFOpenError when it cannot be
  // opened or read, or when another opener holds it locked.
  virtual std::string ReadSharedFile(const std::string& path) = 0;
};

}  // namespace quillaven
