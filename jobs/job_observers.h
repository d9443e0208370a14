// JobObservers: those who follow the listed jobs (the front end's view of the list, "Print new
// jobs at once", and any feature that needs to know what became of a job), each told in the order
// it was added, through one interface of event-named methods.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace quillaven {

class JobPanel;

// Where a listed job came from.
enum class JobOrigin : std::uint8_t {
  kScan,     // the start-up scan of the jobs folder
  kHandOff,  // a hand-off: a second start or a producer's own connection
  kWatch,    // the watch of the jobs folder
  kAgain,    // "Print again" on the History page: a kept job listed anew
  kWeb,      // a web page, through the endpoint for web pages
};

// What changed of a listed job.
enum class JobChange : std::uint8_t {
  kStatus,        // StatusText and StatusIsProblem
  kPrinterState,  // PrinterStateText
  kProgress,      // Progress
  kPrinting,      // Printing and Cancelling: which buttons work
  kCopies,        // GetCopies
  kHidden,        // printed with "Delete afte printing": the job is no longer shown
};

// How a press ended.
enum class PressOutcome : std::uint8_t {
  kPrinted,          // every copy asked for printed
  kFailed,           // not every copy printed: reason says why, as the panel says it
  kCancelled,        // Cancel cut it short, or its copies were cancelled in the queue
  kLeftWithSpooler,  // the program ended; copies the spooler had accepted stay with it
};

// What became of a job when its press ended, told once the outcome is on disk: its lines are
// logged, and its files deleted (printed with "Delete afte printing") or left.
struct PressEnd {
  std::string name;        // as shown and printed: the ticket's name and three blanks, converted
  std::string printer;     // ticket value "printer"
  std::string ticketPath;  // the path the job was listed from
  std::string dataFile;    // ticket value "file"
  JobOrigin origin = JobOrigin::kScan;
  int copiesAsked = 0;
  int copiesPrinted = 0;
  PressOutcome outcome = PressOutcome::kPrinted;
  // What the panel says of the press; empty for a job printed whole.
  std::string reason;
  // For a press that failed because a copy was not sent, the run log's line that says why
  // ("Error: OpenPrinter()"); empty otherwise.
  std::string cause;
  bool filesDeleted = false;
  // The spooler's numbers of the copies handed to it, in the order they were sent; a copy the
  // spooler gave no number for has none.
  std::vector<int> spoolerJobs;
  std::chrono::system_clock::time_point started;
  std::chrono::system_clock::time_point ended;
};

// Told on the window's thread of the listed jobs, in the order things happen; an observer
// implements only what it needs. A job's events come between its JobListed and its JobRemoved
// (a job printed with "Delete afte printing" is told JobChanged kHidden instead, and stays in the
// list unseen).
class JobListObserver {
 public:
  virtual ~JobListObserver() = default;
  // panel was appended as the last of the list.
  virtual void JobListed(JobPanel& /*panel*/) {}
  // what of panel changed, to be shown again.
  virtual void JobChanged(JobPanel& /*panel*/, JobChange /*what*/) {}
  // panel's press ended, as end tells; its status and hidden change follow.
  virtual void PressEnded(JobPanel& /*panel*/, const PressEnd& /*end*/) {}
  // panel leaves the list; it is destroyed once the event that removed it has been handled.
  virtual void JobRemoved(JobPanel& /*panel*/) {}
};

// The job list's observers, told one after another in the order they were added. The owner adds
// and removes them, never while they are told.
class JobObservers {
 public:
  // observer is told from now on, after those added before it.
  void Add(JobListObserver& observer) { observers_.push_back(&observer); }
  // observer is told no more.
  void Remove(JobListObserver& observer);

  // Tell each observer, in order.
  void Listed(JobPanel& panel) const;
  void Changed(JobPanel& panel, JobChange what) const;
  void PressEnded(JobPanel& panel, const PressEnd& end) const;
  void Removed(JobPanel& panel) const;

 private:
  std::vector<JobListObserver*> observers_;
};

}  // namespace quillaven
