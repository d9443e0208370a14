// JobsWatch: the jobs folder watched while the program runs: each complete ticket that arrives is
// listed once, in the scan's order, the tickets that wait are looked at again until they are
// complete or gone, and the folder is listed again whenever the platform's notification may have
// lost something.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/delayed_post.h"
#include "intake/job_file_list.h"
#include "intake/job_list.h"
#include "interfaces/event_loop.h"
#include "interfaces/folder_watch.h"

namespace quillaven {

// What arrives within the platform watch's quiet time (FolderWatch::ArrivalQuiet) of the arrival
// before it is listed together, in the scan's order; a stream of arrivals without a quiet spell is
// looked at after this long all the same.
inline constexpr std::chrono::milliseconds kLongestGathering{200};
// A ticket that waits is looked at again after this long, then at twice the time before each
// time, up to the longest interval: a writer's close may come without a change of its own.
inline constexpr std::chrono::milliseconds kFirstLookAgain{250};
inline constexpr std::chrono::milliseconds kLongestLookAgain{5000};
// A ticket that has waited this long says in the run log what it waits for.
inline constexpr std::chrono::milliseconds kWaitReportedAfter{3000};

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
  // Whether arrivals are being gathered for their quiet spell and have not been looked at yet.
  bool Gathering() const { return gathering_; }

  // Whether the ticket at ticketPath, a bare name in the jobs folder or a path, is listed, as
  // JobList::Listed tells it: a new file under a listed job's name is not.
  bool Listed(const std::string& ticketPath) const;

 private:
  using Clock = std::chrono::steady_clock;
  // What a look at a ticket found.
  enum class Look {
    kComplete,          // closed, and its data file there, plain and closed
    kCannotWait,        // its data file is there but no plain file: listing it says why at once
    kBeingWritten,      // a writer still holds the ticket
    kUnreadable,        // the ticket cannot be read
    kNoDataFile,        // it names no data file
    kDataMissing,       // its data file is not there
    kDataBeingWritten,  // a writer still holds its data file
  };
  // A ticket that waits: since when, when it is looked at next, and what was said of it.
  struct Waiting {
    Clock::time_point since;
    Clock::time_point next;
    std::chrono::milliseconds interval = kFirstLookAgain;
    Look reported = Look::kComplete;  // kComplete: nothing said yet
    bool failureRaised = false;       // a listing of it failed and was raised
  };

  // FolderWatchListener, on the watch's thread: each report is handed to the window's thread.
  void FilesArrived(const std::vector<std::string>& names) override;
  void EventsLost() override;
  void FolderRemoved() override;
  void FolderMadeAgain() override;
  void NamesPassedOver(const std::vector<std::string>& names) override;

  // Gathers names until the folder has been quiet for a moment, then takes what was gathered.
  void Gather(const std::vector<std::string>& names);
  void GatheringDue();
  // Lists each complete ticket among names and those waiting (only those due when dueOnly), in
  // the scan's order; keeps the incomplete ones waiting and looks at them again later. Raises the
  // first error of listing, after the rest has been listed.
  void Take(const std::vector<std::string>& names, bool dueOnly = false);
  // Lists the ticket, or keeps it waiting; the error of a listing that failed, raised once.
  std::exception_ptr TakeOne(const std::string& name, Clock::time_point now);
  // Keeps the ticket waiting; says in the run log what it waits for once it has waited a while.
  void KeepWaiting(const std::string& name, Look look, const std::string& dataPath,
                   Clock::time_point now);
  // The ticket's entry among those waiting, due for its next look.
  Waiting& LookLater(const std::string& name, Clock::time_point now);
  // Asks for a look at the waiting tickets when the first of them is due.
  void LookAgainLater();
  void Rescan();
  // What the ticket named name waits for, if anything; dataPath receives the data file it names.
  Look LookAt(const std::string& name, std::string& dataPath);
  // Runs step on the window's thread unless the watch that reported it has been stopped by then.
  void PostForThisWatch(std::function<void()> step);
  // Runs step on the window's thread after delay, unless this watch has been stopped by then.
  void PostLaterForThisWatch(std::chrono::milliseconds delay, std::function<void()> step);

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
  std::map<std::string, Waiting> waiting_;
  // Names arrived and not looked at yet, and the moments of the first and the last of them.
  std::set<std::string> arrived_;
  bool gathering_ = false;
  Clock::time_point firstArrival_;
  Clock::time_point lastArrival_;
  // Names passed over and said so in the run log.
  std::set<std::string> passedOver_;
  // The next look at the waiting tickets, and its number: a look asked for earlier is dropped.
  Clock::time_point nextLook_ = Clock::time_point::max();
  unsigned lookNumber_ = 0;
  // Last, so its thread has ended before the rest goes.
  DelayedPost later_{loop_};
};

}  // namespace quillaven
