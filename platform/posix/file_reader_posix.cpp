// Reading a small regular file whole through one descriptor, checked before any byte is read.
#include "platform/posix/file_reader_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "interfaces/exception.h"
#include "platform/posix/descriptor.h"

namespace quillaven {
namespace {

// Reads until the end or until text holds limit bytes; false when a read fails.
bool ReadUpTo(int fd, std::string& text, std::size_t limit) {
  char block[65536];
  while (text.size() < limit) {
    const std::size_t wanted = std::min(sizeof block, limit - text.size());
    const ssize_t got = read(fd, block, wanted);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(block, static_cast<std::size_t>(got));
  }
  return true;
}

}  // namespace

// Only what is a regular file is opened at all, as opening some devices does something. The open
// waits for no FIFO writer and takes no terminal; the type and size that count are those of the
// descriptor that is read, so nothing can be swapped in between. A file that grows past the bound
// while it is read is refused too: one byte more than the bound is asked for.
std::string PosixFileReader::ReadWhole(const std::string& path, std::size_t maxSize) const {
  struct stat found {};
  if (stat(path.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) throw EFOpenError(path);
  const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.Get() < 0) throw EFOpenError(path);
  struct stat info {};
  if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) > maxSize)
    throw EFOpenError(path);
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  if (!ReadUpTo(file.Get(), text, maxSize + 1) || text.size() > maxSize) throw EFOpenError(path);
  return text;
}

}  // namespace quillaven
