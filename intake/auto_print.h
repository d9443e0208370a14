// AutoPrint: "Print new jobs at once": each job listed while it is on prints its ticket's copies as
// Print would, one job after another per printer in the order they were listed, printers side by
// side. It stands between the job list and its view, and tells the view everything unchanged.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "intake/job_list.h"
#include "interfaces/event_loop.h"

namespace quillaven {

class AutoPrint : public JobListView {
 public:
  // Starts presses through loop's thread and passes every event on to view.
  AutoPrint(EventLoop& loop, JobListView& view);

  // On: jobs listed from now on print; off: jobs that wait are not started (those printing end).
  void SetOn(bool on);
  // The program ends: nothing starts any more; the jobs that wait stay listed.
  void Stop();

  // JobListView.
  void JobAdded(JobPanel& panel) override;
  void JobRemoved(JobPanel& panel) override;
  void StatusChanged(JobPanel& panel) override { view_.StatusChanged(panel); }
  void PrinterStateChanged(JobPanel& panel) override { view_.PrinterStateChanged(panel); }
  void ProgressChanged(JobPanel& panel) override { view_.ProgressChanged(panel); }
  // A press that ended lets the next job of its printer start.
  void PrintingChanged(JobPanel& panel) override;
  void CopiesChanged(JobPanel& panel) override { view_.CopiesChanged(panel); }
  void JobHidden(JobPanel& panel) override { view_.JobHidden(panel); }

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
  JobListView& view_;
  Lifetime lifetime_;
  bool on_ = false;
  bool stopped_ = false;
  std::map<std::string, Printer> printers_;
};

}  // namespace quillaven
