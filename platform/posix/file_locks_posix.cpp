// Job file locks with flock without waiting, and reading through the held descriptor.
#include "platform/posix/file_locks_posix.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "interfaces/exception.h"
#include "platform/posix/descriptor.h"

namespace quillaven {
namespace {

// Opens path for reading and locks it without waiting (operation LOCK_EX or LOCK_SH); -1 when
// it is not a regular file or cannot be opened or locked. Opening waits for no FIFO writer and
// never takes a terminal as the controlling one; the descriptor stays non-blocking, which means
// nothing for the regular file it is known to be.
// info receives the file's size and identity as the check found them.
int OpenLocked(const std::string& path, int operation, struct stat& info) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) return -1;
  if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  if (flock(fd.Get(), operation | LOCK_NB) != 0) return -1;
  return fd.Release();
}

FileIdentity IdentityOfStat(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileStamp StampOfStat(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Reads up to size bytes, resuming after interruptions: the number read, 0 at the end, -1 on
// failure.
std::int64_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

class PosixHeldFile : public HeldFile {
 public:
  PosixHeldFile(int fd, const struct stat& info)
      : fd_(fd),
        lockedSize_(info.st_size),
        identity_(IdentityOfStat(info)),
        stamp_(StampOfStat(info)) {}
  bool Rewind() override { return lseek(fd_.Get(), 0, SEEK_SET) == 0; }
  std::int64_t Read(char* buffer, std::size_t size) override {
    return ReadSome(fd_.Get(), buffer, size);
  }
  bool ReadToEnd(std::string& text) override;
  std::optional<FileIdentity> Identity() const override { return identity_; }
  std::optional<FileStamp> Stamp() const override { return stamp_; }

 private:
  Descriptor fd_;            // closing it frees the lock
  std::int64_t lockedSize_;  // the file's size when it was locked
  FileIdentity identity_;    // device and inode of the file the descriptor holds
  FileStamp stamp_;          // its size and modification time when it was locked
};

// Asks for a byte more than the file had when it was locked: a regular file's read that ends short
// of the request has met the end, so a file read whole from its start, still of that size, takes
// one read instead of two. Anything else (a file that grew, a read that began further on) goes on
// block by block until the end.
bool PosixHeldFile::ReadToEnd(std::string& text) {
  const std::size_t start = text.size();
  const std::size_t wanted = static_cast<std::size_t>(lockedSize_) + 1;
  text.resize(start + wanted);
  const std::int64_t got = ReadSome(fd_.Get(), text.data() + start, wanted);
  text.resize(start + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
  if (got < 0) return false;
  if (got == 0 || got == lockedSize_) return true;
  return HeldFile::ReadToEnd(text);
}

}  // namespace

std::unique_ptr<HeldFile> PosixFileLocks::LockFile(const std::string& path) {
  struct stat info {};
  const int fd = OpenLocked(path, LOCK_EX, info);
  return fd < 0 ? nullptr : std::make_unique<PosixHeldFile>(fd, info);
}

// Read as a held file is read, under a shared lock that goes with the descriptor.
std::string PosixFileLocks::ReadSharedFile(const std::string& path) {
  struct stat info {};
  const int fd = OpenLocked(path, LOCK_SH, info);
  if (fd < 0) throw EFOpenError(path);
  PosixHeldFile shared(fd, info);
  std::string text;
  if (!shared.ReadToEnd(text)) throw EFOpenError(path);
  return text;
}

// The file the path's links lead to, as opening it would find it.
std::optional<FileIdentity> PosixFileLocks::IdentityOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOfStat(info);
}

}  // namespace quillaven
