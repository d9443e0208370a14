// JobRecorder: the job list's observer that keeps the job record: a line for every job listed,
// each copy handed to the spooler, each press's end and each deletion; and, as a job is listed,
// what the record says became of the same file before: a job printed, or whose copies were with
// the spooler, is not printed again on its own; a web page's job found again is the page's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "interfaces/event_loop.h"
#include "interfaces/print_service.h"
#include "jobs/job_observers.h"
#include "jobs/job_panel.h"
#include "record/job_record.h"
#include "record/job_state_questions.h"

namespace quillaven {

// Logged, with the record's error, when a line of the record cannot be written.
inline constexpr char kRecordNotWritten[] = "Job record not written: ";
// Logged, with the job's data file, for a job not printed on its own because the record says it
// printed before, or that its copies were with the spooler.
inline constexpr char kRecordedAsPrinted[] =
    "Not printed on its own, the job record says it printed: ";
inline constexpr char kRecordedWithSpooler[] =
    "Not printed on its own, its copies were with the print service: ";
// Logged, with the job's data file and what the spooler answered, once it has.
inline constexpr char kSpoolerAnswered[] = "The print service on the earlier copies of ";
// Logged, with the job's data file, when the copies of an earlier run that never reached the
// spooler print on their own.
inline constexpr char kUnsentCopiesPrinted[] =
    "Printed on its own, the copies that never reached the print service: ";
// The status line of a job listed while the record cannot be written: it is not printed on its
// own, as nothing of it could be accounted for after a crash.
inline constexpr char kNotRecordedStatus[] =
    "Not printed on its own: the job record cannot be written (see the run log).";

class JobRecorder : public JobListObserver {
 public:
  // Asks the spooler through service (none: it cannot be asked), answering on loop's thread.
  JobRecorder(const PrintService* service, EventLoop& loop);

  // Jobs listed from now on are kept in record; none: nothing is kept.
  void SetRecord(std::shared_ptr<JobRecord> record);
  // printer ("Print new jobs at once") is told again of a job listed whose earlier copies the
  // spooler says never reached it whole, the others printed or waiting there: with its copies
  // set to those, it prints them in its turn while printsOnItsOwn is set, or when a web page sent
  // it. None: such a job waits for Print.
  void SetOnItsOwn(JobListObserver* printer);
  // "Print new jobs at once" is ticked or not.
  void SetPrintsOnItsOwn(bool on) { printsOnItsOwn_ = on; }

  // JobListObserver. Each writes its line before it returns; a line that cannot be written is
  // logged (kRecordNotWritten), never raised.
  void JobListed(JobPanel& panel) override;
  void PressEnded(JobPanel& panel, const PressEnd& end) override;
  void JobRemoved(JobPanel& panel) override;

 private:
  class Journal;

  // Says on panel what the record says became of the same file before, and asks the spooler
  // about copies that were with it.
  void ShowEarlier(JobPanel& panel, const RecordEntry& earlier);
  void Answered(JobPanel& panel, const RecordEntry& earlier,
                const std::vector<SpoolJobState>& states);
  // Writes through write, logging a failure; false then.
  template <typename Write>
  bool Keep(Write&& write);

  std::shared_ptr<JobRecord> record_;
  std::unordered_map<const JobPanel*, std::string> ids_;  // the record's id of each listed job
  JobListObserver* onItsOwn_ = nullptr;
  bool printsOnItsOwn_ = false;
  JobStateQuestions questions_;
};

}  // namespace quillaven
