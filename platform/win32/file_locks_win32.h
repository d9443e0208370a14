// FileLocks over share modes: a job's file is held open with no sharing at all, so no other
// opener, in this process or another, can open, change, rename or delete it meanwhile.
#pragma once

#include <memory>
#include <string>

#include "interfaces/file_locks.h"

namespace quillaven {

class Win32FileLocks : public FileLocks {
 public:
  // Opens path for reading with share mode 0. Null when it is not a file on a disk (a device such
  // as CON, a pipe, a folder), cannot be opened, or another opener has it open.
  std::unique_ptr<HeldFile> LockFile(const std::string& path) override;
  // Reads path, shared with readers only. Throws EFOpenError when it is not a file on a disk,
  // cannot be opened or read, or another opener holds it without sharing or has it open for
  // writing.
  std::string ReadSharedFile(const std::string& path) override;
  // The volume serial number and file index of the file path leads to, asked through an open
  // for no access that shares everything, so it works beside a hold; none when it cannot be
  // opened so (missing).
  std::optional<FileIdentity> IdentityOf(const std::string& path) override;
};

}  // namespace quillaven
