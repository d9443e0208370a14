// The executable's path from /proc/self/exe.
#include "platform/posix/executable_path.h"

#include <unistd.h>

#include <climits>

namespace quillaven {

std::string ExecutablePath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path silently and adds no terminator, so a full buffer counts as failure
  // and length bounds the string.
  return (length <= 0 || length == sizeof path) ? std::string() : std::string(path, length);
}

}  // namespace quillaven
