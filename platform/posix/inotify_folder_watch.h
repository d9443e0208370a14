// FolderWatch over inotify: a thread of its own waits on the folder's and its parent's events and
// on a wake-up pipe, never on a clock.
#pragma once

#include <string>
#include <thread>

#include "interfaces/folder_watch.h"

struct inotify_event;

namespace quillaven {

class InotifyFolderWatch : public FolderWatch {
 public:
  InotifyFolderWatch() = default;
  ~InotifyFolderWatch() override;
  InotifyFolderWatch(const InotifyFolderWatch&) = delete;
  InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

  // The parent is watched for the folder being made again. Throws EInOutError when inotify or the
  // parent's watch cannot be set up.
  void Start(const std::string& folder, FolderWatchListener& listener) override;
  void Stop() override;
  // A read lease cannot be taken while any program has the file open for writing.
  bool WriterDone(const std::string& path) override;

 private:
  // What one read of the event queue brought.
  struct Batch {
    std::vector<std::string> names;
    bool removed = false;
    bool madeAgain = false;
    bool lost = false;
  };

  bool WatchFolder();
  void Run();
  // Reads every waiting event; false once the queue cannot be read any more.
  bool ReadEvents(Batch& batch);
  void Handle(const inotify_event& event, Batch& batch);
  void Report(const Batch& batch);
  void Close();

  std::string folder_;  // without a trailing separator
  std::string name_;    // its last part, as the parent's events name it
  FolderWatchListener* listener_ = nullptr;
  int inotify_ = -1;
  int wake_[2] = {-1, -1};
  int folderWatch_ = -1;
  int parentWatch_ = -1;
  bool removedReported_ = false;
  std::thread thread_;
};

}  // namespace quillaven
