// AutoPrint: "Print new jobs at once": each job listed while it is on prints its ticket's copies as
// Print would, one job after another per printer in the order they were listed, printers side by
// side. A job the print service did not answer for waits for it in its place, looked at again
// after a growing interval. It is one of the job list's observers: it hears of each job listed,
// of each press that stops printing and of each job removed.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>

#include "base/delayed_post.h"
#include "intake/job_list.h"
#include "interfaces/event_loop.h"

namespace quillaven {

// How long a job that waits for the print service waits before it is first tried again; each
// later try waits twice as long as the one before, up to kServiceLookLongest.
inline constexpr std::chrono::milliseconds kServiceLookFirst{1000};
inline constexpr std::chrono::milliseconds kServiceLookLongest{30000};

class AutoPrint : public JobListObserver {
 public:
  // Starts presses through loop's thread, once it is added to the job list's observers.
  // firstLook and longestLook: the intervals at which a job that waits for the print service is
  // tried again.
  explicit AutoPrint(EventLoop& loop, std::chrono::milliseconds firstLook = kServiceLookFirst,
                     std::chrono::milliseconds longestLook = kServiceLookLongest);

  // On: jobs listed from now on print; off: jobs that wait are not started, nor tried again once
  // they wait for the print service (those printing end).
  void SetOn(bool on);
  // The program ends: nothing starts any more; the jobs that wait stay listed.
  void Stop();
  // Held: no job starts, the jobs listed meanwhile keeping their places, until it is released
  // (while the job record is read, whose answers may pass some of them over).
  void Hold(bool held);

  // JobListObserver.
  void JobListed(JobPanel& panel) override;
  // A press that ended lets the next job of its printer start, unless it waits for the print
  // service: told as soon as the press has gone, before its lines are logged, so a line that
  // cannot be written does not stop the queue.
  void JobChanged(JobPanel& panel, JobChange what) override;
  void JobRemoved(JobPanel& panel) override;

 private:
  struct Printer {
    std::deque<JobPanel*> waiting;  // in the order listed
    JobPanel* printing = nullptr;   // the job whose press, or wait for the service, holds the queue
    std::chrono::milliseconds look{0};  // the next wait before a try; 0: none yet
    bool lookDue = false;               // a try is timed
  };

  // Whether panel prints without a person: with the box ticked, or sent by a web page.
  bool Unattended(const JobPanel& panel) const { return on_ || panel.Origin() == JobOrigin::kWeb; }
  void PostNext(const std::string& printer);
  // Starts the next waiting job of printer once its previous one has ended, or times the next
  // try of the one that waits for the print service. Raises what starting a press raises; the
  // queue goes on with the job after it.
  void StartNext(const std::string& printer);
  // Times the next try of printer's job that waits for the print service.
  void LookLater(const std::string& name, Printer& printer);
  // Tries printer's job that waits for the service again; raises what TryAgain raises, the next
  // try timed all the same.
  void Look(const std::string& name);

  EventLoop& loop_;
  std::chrono::milliseconds firstLook_;
  std::chrono::milliseconds longestLook_;
  Lifetime lifetime_;
  bool on_ = false;
  bool stopped_ = false;
  bool held_ = false;
  std::map<std::string, Printer> printers_;
  DelayedPost later_{loop_};  // last: its thread ends before the rest goes
};

}  // namespace quillaven
