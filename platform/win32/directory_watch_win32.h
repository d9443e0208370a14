// FolderWatch over ReadDirectoryChangesW: a thread of its own waits on the folder's changes and a
// stop event; a ticket is whole once a share-mode-0 open of it succeeds.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/folder_watch.h"

namespace quillaven {

// What arrives within this quiet time of the arrival before it is listed together.
inline constexpr std::chrono::milliseconds kArrivalQuiet{20};

class Win32DirectoryWatch : public FolderWatch {
 public:
  Win32DirectoryWatch() = default;
  ~Win32DirectoryWatch() override;
  Win32DirectoryWatch(const Win32DirectoryWatch&) = delete;
  Win32DirectoryWatch& operator=(const Win32DirectoryWatch&) = delete;

  // Throws EInOutError when the stop event cannot be made.
  void Start(const std::string& folder, FolderWatchListener& listener) override;
  void Stop() override;
  // A writer that still holds the file makes an open that shares nothing fail.
  bool WriterDone(const std::string& path) override;
  // Several files renamed in at once are told a few at a time, not in the order they came.
  std::chrono::milliseconds ArrivalQuiet() const override { return kArrivalQuiet; }

 private:
  void Run();
  // Watches the folder until it goes or Stop; false once stopped.
  bool WatchFolder(HANDLE folder);
  // Waits for the folder to be there again; false once stopped.
  bool AwaitFolder();
  // Waits on one read of directory's changes; the bytes read, 0 when the read failed or lost
  // events, -1 once stopped, kParentChanged once also is signalled.
  long WaitChanges(HANDLE directory, DWORD filter, std::vector<char>& buffer, HANDLE also);
  HANDLE OpenDirectory(const std::string& path) const;

  std::string folder_;  // without a trailing separator
  std::string parent_;
  std::string name_;
  FolderWatchListener* listener_ = nullptr;
  HANDLE stop_ = nullptr;
  std::thread thread_;
};

}  // namespace quillaven
