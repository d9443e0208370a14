// Appending with O_APPEND and fdatasync: open (or create), write whole, flush, close.
#include "platform/posix/synced_file_appender_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "interfaces/last_in_out_error.h"
#include "platform/posix/descriptor.h"

namespace quillaven {
namespace {

// Never blocking: a FIFO put in the file's place, with no reader, fails to open at once.
inline constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The file opened for appending; created is set when this call made it.
int OpenForAppending(const std::string& path, bool& created) {
  created = false;
  const int fd = open(path.c_str(), kAppendFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  const int made = open(path.c_str(), kAppendFlags | O_CREAT | O_EXCL, 0666);
  if (made >= 0) {
    created = true;
    return made;
  }
  // Another writer made it meanwhile.
  return errno == EEXIST ? open(path.c_str(), kAppendFlags) : -1;
}

void WriteWhole(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) throw LastInOutError(wrote < 0 ? errno : EIO);
    done += static_cast<std::size_t>(wrote);
  }
}

void SyncFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0 || fsync(fd.Get()) != 0) throw LastInOutError(errno);
}

}  // namespace

void PosixSyncedFileAppender::AppendSynced(const std::string& path, const std::string& text) const {
  bool created = false;
  Descriptor fd(OpenForAppending(path, created));
  if (fd.Get() < 0) throw LastInOutError(errno);
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0) throw LastInOutError(errno);
  if (!S_ISREG(info.st_mode)) throw LastInOutError(EINVAL);
  WriteWhole(fd.Get(), text);
  while (fdatasync(fd.Get()) != 0)
    if (errno != EINTR) throw LastInOutError(errno);
  if (close(fd.Release()) != 0 && errno != EINTR) throw LastInOutError(errno);
  if (created) SyncFolderOf(path);
}

}  // namespace quillaven
