// The single-instance guard: an exclusive flock the kernel frees when the holder dies.
#include "platform/posix/instance_guard_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quillaven {
namespace {

inline constexpr char kLockName[] = "QUILLAVEN.lock";

// A folder of 0700 owned by this user, for systems without a runtime folder; empty when the
// folder that exists under that name is not this user's own.
std::string PrivateFolder() {
  const std::string dir = "/tmp/quillaven-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  struct stat info {};
  if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return std::string();
  return dir;
}

}  // namespace

std::string PosixInstanceGuard::LockFilePath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = (runtime && *runtime) ? std::string(runtime) : PrivateFolder();
  return dir.empty() ? std::string() : dir + "/" + kLockName;
}

PosixInstanceGuard::~PosixInstanceGuard() { Release(); }

bool PosixInstanceGuard::TryTake() {
  const std::string path = LockFilePath();
  if (path.empty()) return false;
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0) return false;
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  Release();
  return false;
}

void PosixInstanceGuard::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace quillaven
