// JobRecorder: the job list's observer that keeps the job record: a line for every job listed,
// each copy handed to the spooler, each press's end and each deletion; and, as a job is listed,
// what the record says became of the same file before: a job printed, whose copies were with the
// spooler, or whose press failed once the spooler had copies of it, is not printed again on its
// own; a web page's job found again is the page's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/delayed_post.h"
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
// Logged, with the job's data file, for a job not printed on its own because its last press
// failed or was cancelled after the spooler had been handed copies: some may have printed.
inline constexpr char kRecordedAsUnfinished[] =
    "Not printed on its own, the job record says its copies reached the print service and it "
    "did not print whole: ";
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

// How long a job whose earlier copies the spooler did not answer for waits before it is asked
// again; each later question waits twice as long as the one before, up to kSpoolerAskLongest.
inline constexpr std::chrono::milliseconds kSpoolerAskFirst{1000};
inline constexpr std::chrono::milliseconds kSpoolerAskLongest{30000};

class JobRecorder : public JobListObserver {
 public:
  // Asks the spooler through service (none: it cannot be asked), answering on loop's thread.
  // firstAsk and longestAsk: the intervals at which a spooler that did not answer is asked again.
  JobRecorder(const PrintService* service, EventLoop& loop,
              std::chrono::milliseconds firstAsk = kSpoolerAskFirst,
              std::chrono::milliseconds longestAsk = kSpoolerAskLongest);

  // Cuts nothing short: waits for a record being read, and lets the copies of jobs that waited
  // for it go unsent (nothing of them could be kept).
  ~JobRecorder() override;
  JobRecorder(const JobRecorder&) = delete;
  JobRecorder& operator=(const JobRecorder&) = delete;

  // Jobs listed from now on are kept in record; none: nothing is kept.
  void SetRecord(std::shared_ptr<JobRecord> record);
  // Reads record (JobRecord::Open with now and keepDays) on a thread of its own, so the window
  // need not wait for a large one. Jobs listed meanwhile are remembered, with their presses' ends
  // and their removal, and kept in the order listed once it is read, each looked up in it first;
  // a copy a press hands over meanwhile waits for its job's line. Then, on the loop's thread,
  // record is kept (SetRecord), or none when it could not be read or rewritten, and opened is
  // told the error's message (none: it was read). Call once, on the loop's thread.
  void OpenRecord(std::shared_ptr<JobRecord> record, RecordTime now, int keepDays,
                  std::function<void(const std::optional<std::string>& error)> opened);
  // Whether the record is being read: from OpenRecord until opened is told.
  bool Reading() const { return awaiting_; }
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
  struct Waiting;

  // Writes the listing line entry of panel's job (none: a job removed since), under earlier's id
  // or a new one, and gives journal that id; none when the line could not be written, the panel
  // then saying so.
  std::optional<std::string> KeepListing(JobPanel* panel, RecordEntry entry,
                                         const std::optional<RecordEntry>& earlier,
                                         Journal& journal);
  // The record has been read (error: none) or could not be: what waited for it goes on.
  void Opened(std::shared_ptr<JobRecord> record, const std::optional<std::string>& error,
              const std::function<void(const std::optional<std::string>&)>& opened);
  // The recorded job that panel's job is, if any (by its web ticket, else by its data file); a
  // job found again that was a web page's is marked so again.
  std::optional<RecordEntry> EarlierOf(JobPanel& panel, const RecordedFile& data, bool fileKnown);
  // Says on panel what the record says became of the same file before, and asks the spooler
  // about copies that were with it.
  void ShowEarlier(JobPanel& panel, const RecordEntry& earlier);
  // Asks the spooler about panel's earlier copies, unless its job is no longer the one asked
  // for, or a press of it has run since.
  void Ask(JobPanel& panel, const RecordEntry& earlier);
  void Answered(JobPanel& panel, const RecordEntry& earlier,
                const std::vector<SpoolJobState>& states);
  // The spooler left the question unanswered: the panel says so, and it is asked again later.
  void Unanswered(JobPanel& panel, const RecordEntry& earlier);
  // Writes through write, logging a failure; false then.
  template <typename Write>
  bool Keep(Write&& write);

  EventLoop& loop_;
  std::shared_ptr<JobRecord> record_;
  std::unordered_map<const JobPanel*, std::string> ids_;  // the record's id of each listed job
  // While the record is read: the jobs listed meanwhile, in the order listed.
  bool awaiting_ = false;
  std::vector<Waiting> waiting_;
  std::thread opening_;
  // The jobs whose earlier copies are being asked about, each with the wait before it is asked
  // again (0: not asked again yet); a press of the job, or its removal, ends the asking.
  std::unordered_map<const JobPanel*, std::chrono::milliseconds> asking_;
  JobListObserver* onItsOwn_ = nullptr;
  bool printsOnItsOwn_ = false;
  const std::chrono::milliseconds firstAsk_;
  const std::chrono::milliseconds longestAsk_;
  Lifetime lifetime_;
  JobStateQuestions questions_;
  DelayedPost later_;  // last: its thread ends before the rest goes
};

}  // namespace quillaven
