// JobsWatch: the jobs folder watched while the program runs: each complete ticket that arrives is
// listed once, in the scan's order, and the folder is listed again whenever the platform's
// notification may have lost something.
#pragma once

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "intake/job_file_list.h"
#include "intake/job_list.h"
#include "interfaces/event_loop.h"
#include "interfaces/folder_watch.h"

namespace quillaven {

class JobsWatch : private FolderWatchListener {
 public:
  // Lists into jobs what watch reports, on loop's thread; watches nothing yet.
  JobsWatch(FolderWatch& watch, EventLoop& loop, JobList& jobs);
  // Stops watching.
  ~JobsWatch() override;
  JobsWatch(const JobsWatch&) = delete;
  JobsWatch& operator=(const JobsWatch&) = delete;

  // Watches jobsDir (ending in its separator) and lists the complete tickets it holds that are not
  // listed yet. Raises what the watch's start raises (nothing is watched then), or what listing
  // raises, after the rest has been listed.
  void Start(const std::string& jobsDir);
  // Stops watching; tickets waiting to complete are forgotten.
  void Stop();
  bool Watching() const { return watching_; }

  // Whether the ticket at ticketPath, a bare name in the jobs folder or a path, is listed, as
  // JobList::Listed tells it: a new file under a listed job's name is not.
  bool Listed(const std::string& ticketPath) const;

 private:
  // FolderWatchListener, on the watch's thread: each report is handed to the window's thread.
  void FilesArrived(const std::vector<std::string>& names) override;
  void EventsLost() override;
  void FolderRemoved() override;
  void FolderMadeAgain() override;

  // Lists each complete ticket among names and those waiting, in the scan's order; keeps the
  // incomplete ones waiting. Raises the first error of listing, after the rest has been listed.
  void Take(const std::vector<std::string>& names);
  void Rescan();
  // The ticket named name is whole: closed by every writer, and its data file is there, closed.
  bool Complete(const std::string& name);
  // Runs step on the window's thread unless the watch that reported it has been stopped by then.
  void PostForThisWatch(std::function<void()> step);

  FolderWatch& watch_;
  EventLoop& loop_;
  JobList& jobs_;
  Lifetime lifetime_;
  std::string jobsDir_;
  JobFileList folder_;
  bool watching_ = false;
  // Bumped at each stop: a report of an earlier watch is dropped.
  std::atomic<unsigned> generation_ = 0;
  // Tickets that arrived incomplete, by bare name.
  std::set<std::string> waiting_;
};

}  // namespace quillaven
