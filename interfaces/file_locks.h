// Locking a job's files for as long as the job is listed, and reading a ticket under a lock.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "interfaces/file_identity.h"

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
  // Which file path leads to now, so that a held file can be told from another that has taken
  // its name; none when path leads to no file the system can tell (missing, or not to be asked).
  // Neither waits nor locks.
  virtual std::optional<FileIdentity> IdentityOf(const std::string& path) = 0;
};

}  // namespace quillaven
