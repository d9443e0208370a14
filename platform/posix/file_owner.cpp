// OwnedByThisUser over stat: only the file's owner or the superuser makes a file of that owner.
#include "platform/posix/file_owner.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quillaven {

bool OwnedByThisUser(const std::string& path) {
  struct stat info {};
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
}

}  // namespace quillaven
