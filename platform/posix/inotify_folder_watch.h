// FolderWatch over inotify: a thread of its own waits on the folder's and its parent's events, on
// the closes of files still being written, and on a wake-up pipe, never on a clock.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/folder_watch.h"

struct inotify_event;

namespace quillaven {

class InotifyFolderWatch : public FolderWatch {
 public:
  InotifyFolderWatch() = default;
  ~InotifyFolderWatch() override;
  InotifyFolderWatch(const InotifyFolderWatch&) = delete;
  InotifyFolderWatch& operator=(const InotifyFolderWatch&) = delete;

  // The parent is watched for the folder being made again, as a folder or as a link to one.
  // Throws EInOutError when inotify or the parent's watch cannot be set up.
  void Start(const std::string& folder, FolderWatchListener& listener) override;
  void Stop() override;
  // A read lease cannot be taken while any program has the file open for writing; the lease and
  // the answer are those of the file a link leads to. A file still being written is looked out
  // for: once its last writer has closed it, path is reported arrived by its bare name, wherever
  // it lies, since no event of the folder may tell of that close (a link's target elsewhere, a
  // second name of the file, a data file in another folder).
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
  // The folder's name was made again in the parent: watched anew when it leads to a folder that
  // is not the one watched already.
  void WatchAgain(Batch& batch);
  // Asks inotify for the next close after writing of the file at path; false when it cannot.
  bool LookOutForClose(const std::string& path);
  // The name path is reported by: bare in the folder, its last part elsewhere.
  std::string ReportedName(const std::string& path) const;
  void Run();
  // Reads every waiting event; false once the queue cannot be read any more.
  bool ReadEvents(Batch& batch);
  void Handle(const inotify_event& event, Batch& batch);
  void HandleCloser(const inotify_event& event, Batch& batch);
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
  // inotify_ as WriterDone uses it from the caller's thread, and the files looked out for: by
  // watch number, the names each is reported by.
  std::mutex closersMutex_;
  std::map<int, std::set<std::string>> closers_;
  std::thread thread_;
};

}  // namespace quillaven
