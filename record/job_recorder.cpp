// JobRecorder: the lines written as the job list tells, and what a job listed again is told.
#include "record/job_recorder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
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

// "1 s", "30 s": a wait of whole seconds, or "0.5 s" below one.
std::string SecondsText(std::chrono::milliseconds wait) {
  if (wait.count() % 1000 == 0) return std::to_string(wait.count() / 1000) + " s";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(wait.count()) / 1000.0);
  return text;
}

// What the spooler said of the copies it was handed.
struct Tally {
  int printed = 0;
  int waiting = 0;
  int aborted = 0;
  int cancelled = 0;
  int incomplete = 0;  // cut short as they were sent: they never print
  int unknown = 0;     // it no longer knows them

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

// One job's journal: each copy's spooler number into the record, on the press's thread. While
// the record is read its job has no id yet: a copy handed over meanwhile waits for it.
class JobRecorder::Journal : public PressJournal {
 public:
  Journal() = default;
  Journal(std::shared_ptr<JobRecord> record, std::string id) {
    Decide(std::move(record), std::move(id), true);
  }
  // The copies go into record under id; with no record, each copy is sent as sends says.
  void Decide(std::shared_ptr<JobRecord> record, std::string id, bool sends) {
    {
      std::lock_guard lock(mutex_);
      if (decided_) return;
      record_ = std::move(record);
      id_ = std::move(id);
      sends_ = sends;
      decided_ = true;
    }
    decidedChanged_.notify_all();
  }
  bool CopyHanded(int spoolerJob) override {
    const Decision decision = Decided();
    if (!decision.record) return decision.sends;
    try {
      decision.record->CopyHanded(decision.id, spoolerJob, Now());
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  // Decided already, as the copy was handed. A line that cannot be written leaves the copy only
  // handed, as far as a later start knows: of unknown fate if the spooler forgets it.
  void CopySent(int spoolerJob) override {
    const Decision decision = Decided();
    if (!decision.record) return;
    try {
      decision.record->CopySent(decision.id, spoolerJob, Now());
    } catch (const Exception&) {
    }
  }

 private:
  struct Decision {
    std::shared_ptr<JobRecord> record;
    std::string id;
    bool sends;
  };
  // What Decide said, once it has.
  Decision Decided() {
    std::unique_lock lock(mutex_);
    decidedChanged_.wait(lock, [this] { return decided_; });
    return {record_, id_, sends_};
  }

  std::mutex mutex_;
  std::condition_variable decidedChanged_;
  bool decided_ = false;
  std::shared_ptr<JobRecord> record_;  // kept by a press that outlives the window
  std::string id_;
  bool sends_ = true;
};

// A job listed while the record is read: what its listing line will say, and what befell it
// meanwhile.
struct JobRecorder::Waiting {
  JobPanel* panel;  // none once it was removed
  RecordEntry listing;
  bool fileKnown;  // the data file's identity and stamp could be read
  std::shared_ptr<Journal> journal;
  std::vector<PressEnd> ends;
  std::optional<RecordTime> deleted;  // removed with its files deleted
};

JobRecorder::JobRecorder(const PrintService* service, EventLoop& loop,
                         std::chrono::milliseconds firstAsk, std::chrono::milliseconds longestAsk)
    : loop_(loop),
      firstAsk_(firstAsk),
      longestAsk_(longestAsk),
      questions_(service, loop),
      later_(loop) {}

JobRecorder::~JobRecorder() {
  if (opening_.joinable()) opening_.join();
  for (Waiting& waiting : waiting_) waiting.journal->Decide(nullptr, "", false);
}

void JobRecorder::OpenRecord(std::shared_ptr<JobRecord> record, RecordTime now, int keepDays,
                             std::function<void(const std::optional<std::string>&)> opened) {
  awaiting_ = true;
  record->OpenSoon();
  opening_ = std::thread([this, record, now, keepDays, opened = std::move(opened)] {
    std::optional<std::string> error;
    try {
      record->Open(now, keepDays);
    } catch (const Exception& failed) {
      error = failed.Message();
    } catch (const std::exception& failed) {
      error = failed.what();
    }
    loop_.Post(lifetime_.Guard([this, record, error, opened] { Opened(record, error, opened); }));
  });
}

void JobRecorder::Opened(std::shared_ptr<JobRecord> record, const std::optional<std::string>& error,
                         const std::function<void(const std::optional<std::string>&)>& opened) {
  if (opening_.joinable()) opening_.join();
  awaiting_ = false;
  record_ = error ? nullptr : std::move(record);
  std::vector<Waiting> waiting = std::move(waiting_);
  waiting_.clear();
  for (Waiting& job : waiting) {
    if (!record_) {
      job.journal->Decide(nullptr, "", true);
      continue;
    }
    std::optional<RecordEntry> earlier;
    const bool wasWeb = job.panel != nullptr && job.panel->Origin() == JobOrigin::kWeb;
    if (job.panel != nullptr) {
      earlier = EarlierOf(*job.panel, job.listing.data, job.fileKnown);
      job.listing.origin = job.panel->Origin();
    } else if (job.fileKnown) {
      earlier = record_->SameFile(job.listing.data);
    }
    const std::optional<std::string> kept =
        KeepListing(job.panel, std::move(job.listing), earlier, *job.journal);
    if (!kept) continue;
    const std::string& id = *kept;
    for (const PressEnd& end : job.ends) {
      if (!Keep([&] { record_->Ended(id, end); })) continue;
      if (end.filesDeleted)
        Keep([&] {
          record_->Deleted(id, std::chrono::time_point_cast<std::chrono::milliseconds>(end.ended));
        });
    }
    if (job.deleted) Keep([&] { record_->Deleted(id, *job.deleted); });
    if (job.panel != nullptr && earlier && job.ends.empty() && !job.panel->Printing()) {
      ShowEarlier(*job.panel, *earlier);
      // "Print new jobs at once" heard of it before it was known as the page's: with the box
      // off, it is handed over now, and passed over there if the record says it printed.
      if (!wasWeb && job.panel->Origin() == JobOrigin::kWeb && !printsOnItsOwn_ &&
          onItsOwn_ != nullptr)
        onItsOwn_->JobListed(*job.panel);
    }
  }
  if (opened) opened(error);
}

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
  if (!record_ && !awaiting_) return;
  const Job& job = panel.TheJob();
  RecordedFile data;
  const bool fileKnown = job.DataIdentity() && job.DataStamp();
  if (fileKnown) data = {*job.DataIdentity(), job.DataStamp()->size, job.DataStamp()->modified};
  RecordEntry entry = ListingOf(panel, "", data, panel.GetCopies(), Now());
  if (awaiting_) {
    auto journal = std::make_shared<Journal>();
    panel.SetJournal(journal);
    waiting_.push_back({&panel, std::move(entry), fileKnown, std::move(journal), {}, {}});
    return;
  }
  // Told before "Print new jobs at once": a web page's job found again is queued as the page's.
  const std::optional<RecordEntry> earlier = EarlierOf(panel, data, fileKnown);
  entry.origin = panel.Origin();
  auto journal = std::make_shared<Journal>();
  if (!KeepListing(&panel, std::move(entry), earlier, *journal)) return;
  panel.SetJournal(journal);
  if (earlier) ShowEarlier(panel, *earlier);
}

// A web page's job is written down before its files, under a ticket of its own: listed for the
// first time, by the endpoint or, after an end cut it short, by a later start, it is that job,
// whatever file of an earlier job its data file may resemble. A web page's job the scan or the
// watch finds again is still the page's: it prints as the page asked, whatever "Print new jobs at
// once" says, and its panel names the page's origin with its next status.
std::optional<RecordEntry> JobRecorder::EarlierOf(JobPanel& panel, const RecordedFile& data,
                                                  bool fileKnown) {
  std::optional<RecordEntry> earlier = record_->WebJobOfTicket(panel.TheJob().TicketFileName());
  if (!earlier && fileKnown) earlier = record_->SameFile(data);
  if (earlier && earlier->origin == JobOrigin::kWeb &&
      (panel.Origin() == JobOrigin::kScan || panel.Origin() == JobOrigin::kWatch)) {
    panel.SetOrigin(JobOrigin::kWeb);
    if (panel.Sender().empty()) panel.SetSender(earlier->site);
  }
  return earlier;
}

std::optional<std::string> JobRecorder::KeepListing(JobPanel* panel, RecordEntry entry,
                                                    const std::optional<RecordEntry>& earlier,
                                                    Journal& journal) {
  // Copies still with the spooler keep the count their press asked for, so a start cut short
  // before the spooler answers leaves the same question for the next one.
  if (earlier && WithSpooler(*earlier)) entry.copiesAsked = earlier->copiesAsked;
  entry.id = earlier ? earlier->id : record_->NewId(entry.listedAt);
  if (!Keep([&] { record_->Listed(entry); })) {
    journal.Decide(nullptr, "", true);
    if (panel != nullptr) panel->ShowEarlierOutcome(kNotRecordedStatus, true);
    return std::nullopt;
  }
  journal.Decide(record_, entry.id, true);
  if (panel != nullptr) ids_[panel] = entry.id;
  return entry.id;
}

void JobRecorder::ShowEarlier(JobPanel& panel, const RecordEntry& earlier) {
  const std::string& data = panel.TheJob().DataFileName();
  if (WithSpooler(earlier)) {
    ToLog(kLogChannel, kRecordedWithSpooler + data);
    panel.ShowEarlierOutcome("With the print service since " + DateAt(earlier.startedAt) +
                                 ": asking it about " + std::to_string(earlier.spoolerJobs.size()) +
                                 " copies\u2026",
                             false);
    asking_[&panel] = std::chrono::milliseconds(0);
    Ask(panel, earlier);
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
    return;
  }
  // Nor is a press that failed or was cancelled once the spooler had copies of it: a copy aborted
  // as it printed, or one the spooler no longer knows, may have printed. Only a person can tell.
  const bool unfinished =
      earlier.outcome == JobOutcome::Failed || earlier.outcome == JobOutcome::Cancelled;
  if (unfinished && !earlier.spoolerJobs.empty()) {
    ToLog(kLogChannel, kRecordedAsUnfinished + data);
    const std::string when = DateAt(earlier.endedAt);
    const std::string text = earlier.reason.empty()
                                 ? "Did not print whole on " + when + "."
                                 : "Last press, on " + when + ": " + earlier.reason;
    panel.ShowEarlierOutcome(text + " Print prints the job again.", true);
  }
}

// A job removed meanwhile, listed under another id, or printed by a person since, is asked about
// no more: a press of its own ended the asking.
void JobRecorder::Ask(JobPanel& panel, const RecordEntry& earlier) {
  const auto listed = ids_.find(&panel);
  if (listed == ids_.end() || listed->second != earlier.id || !asking_.count(&panel) ||
      panel.Printing())
    return;
  // The answer dies with the questions, which die with this recorder.
  questions_.Ask({earlier.printer, earlier.spoolerJobs, earlier.wholeJobs},
                 [this, &panel, earlier](const auto& states) { Answered(panel, earlier, states); });
}

// The answer is for the job still listed under the same id and not printed since; any other
// hears nothing.
void JobRecorder::Answered(JobPanel& panel, const RecordEntry& earlier,
                           const std::vector<SpoolJobState>& states) {
  const auto listed = ids_.find(&panel);
  if (listed == ids_.end() || listed->second != earlier.id || !asking_.count(&panel) ||
      panel.Printing())
    return;
  // A copy left unanswered leaves the fate of the job unknown: all of them are asked again.
  if (std::find(states.begin(), states.end(), SpoolJobState::kUnknown) != states.end())
    return Unanswered(panel, earlier);
  asking_.erase(&panel);
  const Tally tally(states);
  const std::string since = DateAt(earlier.startedAt);
  const std::string jobs = JobNumbers(earlier.spoolerJobs);
  const std::string& data = panel.TheJob().DataFileName();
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

// The record keeps the copies outstanding, so a later start asks too; within this run they are
// asked again after a growing interval until the spooler answers.
void JobRecorder::Unanswered(JobPanel& panel, const RecordEntry& earlier) {
  std::chrono::milliseconds& wait = asking_[&panel];
  wait = wait.count() == 0 ? firstAsk_ : std::min(wait * 2, longestAsk_);
  const std::string jobs = JobNumbers(earlier.spoolerJobs);
  const std::string after = SecondsText(wait);
  ToLog(kLogChannel, kSpoolerAnswered + panel.TheJob().DataFileName() + ": no answer (its jobs " +
                         jobs + "), asked again in " + after);
  panel.ShowEarlierOutcome("With the print service since " + DateAt(earlier.startedAt) +
                               "; it does not answer, so what became of the copies is not "
                               "known yet (its jobs " +
                               jobs + "): asked again in " + after +
                               ". Print prints the job again.",
                           true);
  later_.PostAfter(wait, lifetime_.Guard([this, &panel, earlier] { Ask(panel, earlier); }));
}

void JobRecorder::PressEnded(JobPanel& panel, const PressEnd& end) {
  asking_.erase(&panel);
  for (Waiting& waiting : waiting_)
    if (waiting.panel == &panel) return waiting.ends.push_back(end);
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
  asking_.erase(&panel);
  for (Waiting& waiting : waiting_)
    if (waiting.panel == &panel) {
      if (panel.TheJob().FilesDeleted()) waiting.deleted = Now();
      waiting.panel = nullptr;
      return;
    }
  const auto listed = ids_.find(&panel);
  if (listed == ids_.end()) return;
  if (record_ && panel.TheJob().FilesDeleted())
    Keep([&] { record_->Deleted(listed->second, Now()); });
  ids_.erase(listed);
}

}  // namespace quillaven
