// Descriptor: an open file descriptor of the POSIX layer, closed when it goes unless released.
#pragma once

#include <unistd.h>

#include <utility>

namespace quillaven {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  // The descriptor, no longer closed here; -1 is left.
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace quillaven
