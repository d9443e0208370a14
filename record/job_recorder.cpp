// JobRecorder: the lines written as the job list tells, and what a job listed again is told.
#include "record/job_recorder.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "interfaces/exception.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

RecordTime Now() {
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// "2027-01-03 at 09:41:07", in local time.
std::string DateAt(RecordTime at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  const std::tm* local = std::localtime(&seconds);
  if (local == nullptr) return "an unknown time";
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%d at %H:%M:%S", local);
  return text;
}

// "12, 13, 14"
std::string JobNumbers(const std::vector<std::int64_t>& jobs) {
  std::string text;
  for (const std::int64_t job : jobs) {
    if (!text.empty()) text += ", ";
    text += std::to_string(job);
  }
  return text;
}

// What the spooler said of the copies it was handed.
struct Tally {
  int printed = 0;
  int waiting = 0;
  int aborted = 0;
  int cancelled = 0;
  int incomplete = 0;  // cut short as they were sent: they never print
  int unknown = 0;     // it no longer knows them, or did not answer

  explicit Tally(const std::vector<SpoolJobState>& states) {
    for (const SpoolJobState state : states) switch (state) {
        case SpoolJobState::kCompleted:
          ++printed;
          break;
        case SpoolJobState::kWaiting:
        case SpoolJobState::kPrinting:
          ++waiting;
          break;
        case SpoolJobState::kAborted:
          ++aborted;
          break;
        case SpoolJobState::kCancelled:
          ++cancelled;
          break;
        case SpoolJobState::kIncomplete:
          ++incomplete;
          break;
        case SpoolJobState::kUnknown:
        case SpoolJobState::kGone:
          ++unknown;
          break;
      }
  }

  // "2 printed, 1 waiting to print"
  std::string Text() const {
    std::string text;
    const auto add = [&text](int count, const char* what) {
      if (count == 0) return;
      if (!text.empty()) text += ", ";
      text += std::to_string(count) + " " + what;
    };
    add(printed, "printed");
    add(waiting, "waiting to print");
    add(aborted, "aborted");
    add(cancelled, "cancelled");
    add(incomplete, "cut short as it was sent");
    add(unknown, "not known to it any more");
    return text;
  }
};

}  // namespace

// Whether copies of the job may still be with the spooler: a later start asks about them.
bool WithSpooler(const RecordEntry& entry) {
  return (entry.copiesOutstanding || entry.outcome == JobOutcome::LeftWithSpooler) &&
         !entry.spoolerJobs.empty();
}

// The listing line of panel's job under id, asking for copies.
RecordEntry ListingOf(const JobPanel& panel, const std::string& id, const RecordedFile& data,
                      int copies, RecordTime now) {
  const Job& job = panel.TheJob();
  RecordEntry entry;
  entry.id = id;
  entry.origin = panel.Origin();
  entry.name = job.ConvertedName();
  entry.printer = job.PrinterName();
  entry.ticketPath = job.TicketFileName();
  entry.dataPath = job.DataFileName();
  entry.data = data;
  entry.copiesAsked = copies;
  entry.listedAt = now;
  return entry;
}

// One job's journal: each copy's spooler number into the record, on the press's thread.
class JobRecorder::Journal : public PressJournal {
 public:
  Journal(std::shared_ptr<JobRecord> record, std::string id)
      : record_(std::move(record)), id_(std::move(id)) {}
  bool CopyHanded(int spoolerJob) override {
    try {
      record_->CopyHanded(id_, spoolerJob, Now());
      return true;
    } catch (const Exception&) {
      return false;
    }
  }

 private:
  std::shared_ptr<JobRecord> record_;  // kept by a press that outlives the window
  std::string id_;
};

JobRecorder::JobRecorder(const PrintService* service, EventLoop& loop)
    : questions_(service, loop) {}

void JobRecorder::SetRecord(std::shared_ptr<JobRecord> record) { record_ = std::move(record); }

void JobRecorder::SetOnItsOwn(JobListObserver* printer) { onItsOwn_ = printer; }

template <typename Write>
bool JobRecorder::Keep(Write&& write) {
  try {
    write();
    return true;
  } catch (const EInOutError& error) {
    ToLog(kLogChannel, kRecordNotWritten + error.Message());
    return false;
  }
}

// The same data file as a recorded job (the same identity, size and modification time) is that
// job listed again, under its id; any other is a new job.
void JobRecorder::JobListed(JobPanel& panel) {
  if (!record_) return;
  const Job& job = panel.TheJob();
  const RecordTime now = Now();
  RecordedFile data;
  std::optional<RecordEntry> earlier;
  // A web page's job is written down before its files, under a ticket of its own: listed for the
  // first time, by the endpoint or, after an end cut it short, by a later start, it is that job,
  // whatever file of an earlier job its data file may resemble.
  earlier = record_->WebJobOfTicket(job.TicketFileName());
  if (job.DataIdentity() && job.DataStamp()) {
    data = {*job.DataIdentity(), job.DataStamp()->size, job.DataStamp()->modified};
    if (!earlier) earlier = record_->SameFile(data);
  }
  // A web page's job the scan or the watch finds again is still the page's: it prints as the
  // page asked, whatever "Print new jobs at once" says, and its panel names the page's origin
  // with its next status.
  if (earlier && earlier->origin == JobOrigin::kWeb &&
      (panel.Origin() == JobOrigin::kScan || panel.Origin() == JobOrigin::kWatch)) {
    panel.SetOrigin(JobOrigin::kWeb);
    if (panel.Sender().empty()) panel.SetSender(earlier->site);
  }
  // Copies still with the spooler keep the count their press asked for, so a start cut short
  // before the spooler answers leaves the same question for the next one.
  const int copies = earlier && WithSpooler(*earlier) ? earlier->copiesAsked : panel.GetCopies();
  const RecordEntry entry =
      ListingOf(panel, earlier ? earlier->id : record_->NewId(now), data, copies, now);
  if (!Keep([&] { record_->Listed(entry); })) {
    panel.ShowEarlierOutcome(kNotRecordedStatus, true);
    return;
  }
  ids_[&panel] = entry.id;
  panel.SetJournal(std::make_shared<Journal>(record_, entry.id));
  if (earlier) ShowEarlier(panel, *earlier);
}

void JobRecorder::ShowEarlier(JobPanel& panel, const RecordEntry& earlier) {
  const std::string& data = panel.TheJob().DataFileName();
  if (WithSpooler(earlier)) {
    ToLog(kLogChannel, kRecordedWithSpooler + data);
    panel.ShowEarlierOutcome("With the print service since " + DateAt(earlier.startedAt) +
                                 ": asking it about " + std::to_string(earlier.spoolerJobs.size()) +
                                 " copies\u2026",
                             false);
    // The answer dies with the questions, which die with this recorder.
    questions_.Ask(earlier.spoolerJobs, [this, &panel, earlier](const auto& states) {
      Answered(panel, earlier, states);
    });
    return;
  }
  // A press that printed some copies before it failed is not printed again on its own either:
  // the copies printed would print twice.
  if (earlier.outcome == JobOutcome::Printed || earlier.copiesPrinted > 0) {
    ToLog(kLogChannel, kRecordedAsPrinted + data);
    panel.ShowEarlierOutcome(
        "Printed on " + DateAt(earlier.endedAt) + ": " + std::to_string(earlier.copiesPrinted) +
            " of " + std::to_string(earlier.copiesAsked) + " copies. Print prints it again.",
        earlier.copiesPrinted < earlier.copiesAsked);
  }
}

// The answer is for the job still listed under the same id; one removed meanwhile hears nothing.
void JobRecorder::Answered(JobPanel& panel, const RecordEntry& earlier,
                           const std::vector<SpoolJobState>& states) {
  const auto listed = ids_.find(&panel);
  if (listed == ids_.end() || listed->second != earlier.id || panel.Printing()) return;
  const Tally tally(states);
  const std::string since = DateAt(earlier.startedAt);
  const std::string jobs = JobNumbers(earlier.spoolerJobs);
  const std::string& data = panel.TheJob().DataFileName();
  if (tally.unknown == static_cast<int>(states.size()) &&
      std::find(states.begin(), states.end(), SpoolJobState::kGone) == states.end()) {
    // No answer at all: the record keeps the copies outstanding for a later start to ask.
    ToLog(kLogChannel, kSpoolerAnswered + data + ": no answer (its jobs " + jobs + ")");
    panel.ShowEarlierOutcome("With the print service since " + since +
                                 "; it does not answer, so what became of the copies is not "
                                 "known (its jobs " +
                                 jobs + "). Print prints the job again.",
                             true);
    return;
  }
  const int handed = static_cast<int>(states.size());
  // Copies that never reached the spooler whole: none of them can have printed.
  const int unsent = tally.incomplete + std::max(earlier.copiesAsked - handed, 0);
  ToLog(kLogChannel, kSpoolerAnswered + data + ": " + tally.Text() + " (its jobs " + jobs + ")");
  PressEnd end;
  end.name = earlier.name;
  end.printer = earlier.printer;
  end.ticketPath = earlier.ticketPath;
  end.dataFile = earlier.dataPath;
  end.origin = earlier.origin;
  end.copiesAsked = earlier.copiesAsked;
  end.copiesPrinted = tally.printed;
  end.outcome = tally.waiting > 0                        ? PressOutcome::kLeftWithSpooler
                : tally.aborted > 0 || tally.unknown > 0 ? PressOutcome::kFailed
                : tally.cancelled > 0                    ? PressOutcome::kCancelled
                : unsent > 0                             ? PressOutcome::kFailed
                                                         : PressOutcome::kPrinted;
  std::string text =
      "Handed to the print service on " + since + " (its jobs " + jobs + "): " + tally.Text() + ".";
  if (unsent > 0)
    text += " " + std::to_string(unsent) + " of " + std::to_string(earlier.copiesAsked) +
            " copies never reached it.";
  if (end.outcome != PressOutcome::kPrinted) end.reason = text;
  for (const std::int64_t job : earlier.spoolerJobs)
    end.spoolerJobs.push_back(static_cast<int>(job));
  end.started = earlier.startedAt;
  end.ended = std::chrono::system_clock::now();
  // Only the copies that never reached the spooler may print on their own, and only when every
  // other copy printed or waits there: a copy aborted, cancelled or of unknown fate waits for a
  // person. Their press writes no end for the earlier copies: its own copy lines join theirs, so
  // a start that cuts it short, or comes before it began, asks about all of them again and owes
  // what is still missing, no more.
  const bool printsRest = unsent > 0 && tally.aborted + tally.cancelled + tally.unknown == 0;
  const bool unattended = printsOnItsOwn_ || panel.Origin() == JobOrigin::kWeb;
  if (printsRest && onItsOwn_ != nullptr && unattended) {
    ToLog(kLogChannel, kUnsentCopiesPrinted + data);
    panel.SetCopies(unsent);
    panel.ShowEarlierOutcome("", false);
    onItsOwn_->JobListed(panel);
    return;
  }
  if (!Keep([&] { record_->Ended(earlier.id, end); })) return;
  if (printsRest) {
    panel.SetCopies(unsent);
    text += " Print prints them.";
  } else if (end.outcome != PressOutcome::kPrinted) {
    text += " Print prints the job again.";
  }
  const bool problem =
      end.outcome == PressOutcome::kFailed || end.outcome == PressOutcome::kCancelled;
  panel.ShowEarlierOutcome(text, problem);
}

void JobRecorder::PressEnded(JobPanel& panel, const PressEnd& end) {
  if (!record_) return;
  const auto listed = ids_.find(&panel);
  if (listed == ids_.end()) return;
  const std::string& id = listed->second;
  if (!Keep([&] { record_->Ended(id, end); })) return;
  if (end.filesDeleted)
    Keep([&] {
      record_->Deleted(id, std::chrono::time_point_cast<std::chrono::milliseconds>(end.ended));
    });
}

void JobRecorder::JobRemoved(JobPanel& panel) {
  const auto listed = ids_.find(&panel);
  if (listed == ids_.end()) return;
  if (record_ && panel.TheJob().FilesDeleted())
    Keep([&] { record_->Deleted(listed->second, Now()); });
  ids_.erase(listed);
}

}  // namespace quillaven
