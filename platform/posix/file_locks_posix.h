// FileLocks over flock: an exclusive lock on a read-only descriptor holds a job's file.
#pragma once

#include <memory>
#include <string>

#include "interfaces/file_locks.h"

namespace quillaven {

// flock locks belong to the open file description, so a second holder in this very process
// conflicts like another process does. They are advisory: programs that take no lock are not
// stopped.
class PosixFileLocks : public FileLocks {
 public:
  // Null when path is not a regular file that can be opened, or another opener holds a lock.
  std::unique_ptr<HeldFile> LockFile(const std::string& path) override;
  // Throws EFOpenError when path is not a regular file that can be opened and read, or another
  // opener holds it locked exclusively.
  std::string ReadSharedFile(const std::string& path) override;
  // The device and inode of the file path leads to; none when it cannot be asked (missing).
  std::optional<FileIdentity> IdentityOf(const std::string& path) override;
};

}  // namespace quillaven
