// InotifyFolderWatch: the folder's closes and moves in, its removal and return, and the queue's
// overflow, told to the listener batch by batch.
#include "platform/posix/inotify_folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

inline constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
inline constexpr std::uint32_t kParentEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;

[[noreturn]] void RaiseInOutError(int error, const std::string& what) {
  throw EInOutError(error, what + ": " + std::strerror(error));
}

// A lease that another opener breaks is signalled with SIGIO, which would end the program; it
// uses no SIGIO otherwise, and its lease is let go at once.
void IgnoreLeaseBreaks() {
  struct sigaction current {};
  if (sigaction(SIGIO, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    signal(SIGIO, SIG_IGN);
}

void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

}  // namespace

InotifyFolderWatch::~InotifyFolderWatch() { Stop(); }

void InotifyFolderWatch::Start(const std::string& folder, FolderWatchListener& listener) {
  Stop();
  folder_ = folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  const auto slash = folder_.rfind('/');
  const std::string parent = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : folder_.substr(0, slash);
  name_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
  listener_ = &listener;
  IgnoreLeaseBreaks();
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) RaiseInOutError(errno, "Cannot watch folder " + folder_);
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    const int error = errno;
    Close();
    RaiseInOutError(error, "Cannot watch folder " + folder_);
  }
  parentWatch_ = inotify_add_watch(inotify_, parent.c_str(), kParentEvents);
  if (parentWatch_ < 0) {
    const int error = errno;
    Close();
    RaiseInOutError(error, "Cannot watch folder " + parent);
  }
  removedReported_ = false;
  const bool there = WatchFolder();
  thread_ = std::thread([this, there] {
    if (!there) Report(Batch{{}, true, false, false});
    Run();
  });
}

void InotifyFolderWatch::Stop() {
  if (!thread_.joinable()) return;
  const char wake = 0;
  while (write(wake_[1], &wake, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  Close();
}

bool InotifyFolderWatch::WriterDone(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file < 0) return true;
  const bool written = fcntl(file, F_SETLEASE, F_RDLCK) != 0 && errno == EAGAIN;
  if (!written) fcntl(file, F_SETLEASE, F_UNLCK);
  close(file);
  return !written;
}

bool InotifyFolderWatch::WatchFolder() {
  folderWatch_ = inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents);
  return folderWatch_ >= 0;
}

// Waits on the events and the wake-up pipe only: no time-out, as nothing is polled.
void InotifyFolderWatch::Run() {
  for (;;) {
    pollfd waits[2] = {{inotify_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents != 0) return;
    Batch batch;
    const bool readable = ReadEvents(batch);
    Report(batch);
    if (!readable) return;
  }
}

bool InotifyFolderWatch::ReadEvents(Batch& batch) {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(inotify_, buffer, sizeof buffer);
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    if (got == 0) return false;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      Handle(*event, batch);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// The folder's removal is seen in its parent: its own IN_DELETE_SELF waits until nothing holds it
// any more, and this process's working folder may. Its watch is let go then; watch numbers are
// not reused at once, so late events of an old watch match neither.
void InotifyFolderWatch::Handle(const inotify_event& event, Batch& batch) {
  const std::string name = event.len > 0 ? std::string(event.name) : std::string();
  if (event.mask & IN_Q_OVERFLOW) {
    batch.lost = true;
  } else if (event.wd == folderWatch_ && folderWatch_ >= 0) {
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
      if (!(event.mask & IN_IGNORED)) inotify_rm_watch(inotify_, folderWatch_);
      folderWatch_ = -1;
      batch.removed = true;
    } else if ((event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && !(event.mask & IN_ISDIR) &&
               !name.empty()) {
      batch.names.push_back(name);
    }
  } else if (event.wd == parentWatch_ && (event.mask & IN_ISDIR) && name == name_) {
    if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) && folderWatch_ >= 0) {
      inotify_rm_watch(inotify_, folderWatch_);
      folderWatch_ = -1;
      batch.removed = true;
    } else if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && folderWatch_ < 0 && WatchFolder()) {
      batch.madeAgain = true;
    }
  }
}

// Arrivals come before the removal that followed them; the return after both.
void InotifyFolderWatch::Report(const Batch& batch) {
  if (!batch.names.empty()) listener_->FilesArrived(batch.names);
  if (batch.removed && !removedReported_) {
    removedReported_ = true;
    listener_->FolderRemoved();
  }
  if (batch.madeAgain) {
    removedReported_ = false;
    listener_->FolderMadeAgain();
  } else if (batch.lost) {
    listener_->EventsLost();
  }
}

void InotifyFolderWatch::Close() {
  CloseDescriptor(inotify_);
  CloseDescriptor(wake_[0]);
  CloseDescriptor(wake_[1]);
  folderWatch_ = parentWatch_ = -1;
}

}  // namespace quillaven
