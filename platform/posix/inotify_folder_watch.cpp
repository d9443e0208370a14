// InotifyFolderWatch: the folder's closes, moves in and links made, its removal and return, the
// closes of files still being written, and the queue's overflow, told to the listener batch by
// batch.
#include "platform/posix/inotify_folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

inline constexpr std::uint32_t kFolderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
inline constexpr std::uint32_t kParentEvents =
    IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
// The next close after writing of one file, through whichever of its names it was opened.
inline constexpr std::uint32_t kCloserEvents = IN_CLOSE_WRITE | IN_ONESHOT;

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

// Whether a writer holds the open file: a read lease is refused while one does.
bool HeldForWriting(int file) {
  if (fcntl(file, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(file, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

// Whether an entry just made at path is told by its creation alone: a new file is told when its
// writer closes it, but a link, a second name of a file, a pipe or a device is made whole at once
// and no close of it may ever reach the folder.
bool MadeWhole(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return !S_ISREG(info.st_mode) || info.st_nlink > 1;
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

// The close is looked out for before the second look: a writer that closes in between is seen
// by one of the two.
bool InotifyFolderWatch::WriterDone(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (file < 0) return true;
  bool done = !HeldForWriting(file);
  if (!done && LookOutForClose(path)) done = !HeldForWriting(file);
  close(file);
  return done;
}

bool InotifyFolderWatch::LookOutForClose(const std::string& path) {
  std::lock_guard lock(closersMutex_);
  if (inotify_ < 0) return false;
  const int watch = inotify_add_watch(inotify_, path.c_str(), kCloserEvents);
  if (watch < 0) return false;
  closers_[watch].insert(ReportedName(path));
  return true;
}

std::string InotifyFolderWatch::ReportedName(const std::string& path) const {
  const std::string inFolder = folder_ + "/";
  if (path.starts_with(inFolder) && path.find('/', inFolder.size()) == std::string::npos)
    return path.substr(inFolder.size());
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool InotifyFolderWatch::WatchFolder() {
  folderWatch_ = inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents);
  return folderWatch_ >= 0;
}

// A watch of the folder that is there already gives back its own number; another number is
// another folder now at the name (a link made to one, or one moved in over it), which takes the
// place of the old.
void InotifyFolderWatch::WatchAgain(Batch& batch) {
  const int watch = inotify_add_watch(inotify_, folder_.c_str(), kFolderEvents);
  if (watch < 0 || watch == folderWatch_) return;
  if (folderWatch_ >= 0) {
    inotify_rm_watch(inotify_, folderWatch_);
    batch.removed = true;
  }
  folderWatch_ = watch;
  batch.madeAgain = true;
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
// not reused at once, so late events of an old watch match neither. The parent's events of the
// folder's name count whatever the name is: a link to a folder stands for the folder, so its
// removal removes the folder and its making makes it again.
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
    } else if ((event.mask & IN_CREATE) && !(event.mask & IN_ISDIR) && !name.empty() &&
               MadeWhole(folder_ + "/" + name)) {
      batch.names.push_back(name);
    }
  } else if (event.wd == parentWatch_ && name == name_) {
    if ((event.mask & (IN_DELETE | IN_MOVED_FROM)) && folderWatch_ >= 0) {
      inotify_rm_watch(inotify_, folderWatch_);
      folderWatch_ = -1;
      batch.removed = true;
    } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
      WatchAgain(batch);
    }
  } else {
    HandleCloser(event, batch);
  }
}

// A file looked out for was closed after writing: each name it was asked by is reported once.
void InotifyFolderWatch::HandleCloser(const inotify_event& event, Batch& batch) {
  std::lock_guard lock(closersMutex_);
  const auto closer = closers_.find(event.wd);
  if (closer == closers_.end()) return;
  if (event.mask & IN_CLOSE_WRITE)
    batch.names.insert(batch.names.end(), closer->second.begin(), closer->second.end());
  closers_.erase(closer);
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
  std::lock_guard lock(closersMutex_);
  closers_.clear();
  CloseDescriptor(inotify_);
  CloseDescriptor(wake_[0]);
  CloseDescriptor(wake_[1]);
  folderWatch_ = parentWatch_ = -1;
}

}  // namespace quillaven
