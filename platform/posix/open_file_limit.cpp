// Raising RLIMIT_NOFILE's soft limit to its hard limit.
#include "platform/posix/open_file_limit.h"

#include <sys/resource.h>

#include <fstream>

namespace quillaven {
namespace {

// The kernel's ceiling for any process's open files (fs.nr_open); 0 when it cannot be read.
rlim_t KernelCeiling() {
  std::ifstream in("/proc/sys/fs/nr_open");
  rlim_t ceiling = 0;
  in >> ceiling;
  return in ? ceiling : 0;
}

}  // namespace

bool RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur == limit.rlim_max) return true;
  rlimit raised = limit;
  raised.rlim_cur = limit.rlim_max;
  if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return true;
  // An unlimited hard limit cannot be the soft one; the kernel's ceiling can.
  const rlim_t ceiling = KernelCeiling();
  if (ceiling <= limit.rlim_cur) return false;
  raised.rlim_cur = ceiling;
  return setrlimit(RLIMIT_NOFILE, &raised) == 0;
}

}  // namespace quillaven
