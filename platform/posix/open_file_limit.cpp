// Raising RLIMIT_NOFILE's soft limit to its hard limit, and growing the descriptor table ahead.
#include "platform/posix/open_file_limit.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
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

// What the program and its libraries hold open beside the jobs' files.
constexpr std::size_t kDescriptorsBesideJobs = 64;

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

// A descriptor at the highest number wanted makes the kernel grow the table once to cover it;
// closing it keeps the table.
void ReserveDescriptors(std::size_t count) {
  rlimit limit{};
  if (count == 0 || getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < 2) return;
  const rlim_t wanted = static_cast<rlim_t>(count) + kDescriptorsBesideJobs;
  const int highest = static_cast<int>(std::min<rlim_t>({wanted, limit.rlim_cur - 1, INT_MAX}));
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (probe < 0) return;
  if (highest > probe) {
    const int far = fcntl(probe, F_DUPFD_CLOEXEC, highest);
    if (far >= 0) close(far);
  }
  close(probe);
}

std::size_t FolderEntryCount(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::size_t count = 0;
  while (const dirent* entry = readdir(dir))
    count += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
  closedir(dir);
  return count;
}

}  // namespace quillaven
