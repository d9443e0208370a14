// AutoPrint: "Print new jobs at once": each job listed while it is on prints its ticket's copies as
// Print would, one job after another per printer in the order they were listed, printers side by
// side. It is one of the job list's observers: it hears of each job listed, of each press that
// stops printing and of each job removed.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "intake/job_list.h"
#include "interfaces/event_loop.h"

namespace quillaven {

class AutoPrint : public JobListObserver {
 public:
  // Starts presses through loop's thread, once it is added to the job list's observers.
  explicit AutoPrint(EventLoop& loop);

  // On: jobs listed from now on print; off: jobs that wait are not started (those printing end).
  void SetOn(bool on);
  // The program ends: nothing starts any more; the jobs that wait stay listed.
  void Stop();

  // JobListObserver.
  void JobListed(JobPanel& panel) override;
  // A press that ended lets the next job of its printer start: told as soon as the press has
  // gone, before its lines are logged, so a line that cannot be written does not stop the queue.
  void JobChanged(JobPanel& panel, JobChange what) override;
  void JobRemoved(JobPanel& panel) override;

 private:
  struct Printer {
    std::deque<JobPanel*> waiting;  // in the order listed
    JobPanel* printing = nullptr;   // the job whose press this queue waits for
  };

  void PostNext(const std::string& printer);
  // Starts the next waiting job of printer once its previous one has ended. Raises what
  // starting a press raises; the queue goes on with the job after it.
  void StartNext(const std::string& printer);

  EventLoop& loop_;
  Lifetime lifetime_;
  bool on_ = false;
  bool stopped_ = false;
  std::map<std::string, Printer> printers_;
};

}  // namespace quillaven
