// InstanceGuard over flock on a lock file in the user's runtime folder.
#pragma once

#include <string>

#include "interfaces/instance_guard.h"

namespace quillaven {

class PosixInstanceGuard : public InstanceGuard {
 public:
  PosixInstanceGuard() = default;
  ~PosixInstanceGuard() override;
  bool TryTake() override;
  void Release() override;

  // $XDG_RUNTIME_DIR/QUILLAVEN.lock, or the same name in a private folder of this user's.
  static std::string LockFilePath();

 private:
  int fd_ = -1;
};

}  // namespace quillaven
