// Appending with O_APPEND: open, write (resumed after a short or interrupted write), close.
#include "platform/posix/file_appender_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "interfaces/last_in_out_error.h"

namespace quillaven {

void PosixFileAppender::Append(const std::string& path, const std::string& text) const {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw LastInOutError(errno);
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      const int code = wrote < 0 ? errno : EIO;
      close(fd);
      throw LastInOutError(code);
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (close(fd) != 0 && errno != EINTR) throw LastInOutError(errno);
}

}  // namespace quillaven
