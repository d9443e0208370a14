// Sending a job's copies, following them in the spooler, and stopping both on request.
#include "jobs/print_press.h"

#include <algorithm>
#include <filesystem>

#include "interfaces/file_system_path.h"

namespace quillaven {
namespace {

// The bytes of one copy, counted into the progress of the whole press.
class CopyListener : public RawPrintListener {
 public:
  CopyListener(PressListener& listener, StopFlag& stop, PressJournal* journal, std::uint64_t before,
               std::uint64_t unit, std::uint64_t total)
      : listener_(listener),
        stop_(stop),
        journal_(journal),
        before_(before),
        unit_(unit),
        total_(total) {}

  void Log(const std::string& line) override {
    last_ = line;
    listener_.Log(line);
  }
  // The copy's last line for the run log: why it was not sent, when it was not.
  const std::string& LastLine() const { return last_; }
  void Handed(std::size_t size) override {
    sent_ += size;
    listener_.Progress(before_ + std::min(sent_, unit_), total_);
  }
  bool StopRequested() override { return stop_.Raised(); }
  bool DocumentStarted(int spoolerJob) override {
    unrecorded_ = journal_ != nullptr && !journal_->CopyHanded(spoolerJob);
    journalled_ = journal_ != nullptr && !unrecorded_;
    return !unrecorded_;
  }
  // The journal could not keep the copy's number: the copy was cancelled unsent.
  bool Unrecorded() const { return unrecorded_; }
  // The journal kept the copy's number: it hears of the copy's end too.
  bool Journalled() const { return journalled_; }

 private:
  PressListener& listener_;
  StopFlag& stop_;
  PressJournal* journal_;
  bool unrecorded_ = false;
  bool journalled_ = false;
  std::string last_;
  std::uint64_t before_;
  std::uint64_t unit_;
  std::uint64_t total_;
  std::uint64_t sent_ = 0;
};

// Bytes of one copy; an empty or unreadable file counts each copy as one unit.
std::uint64_t CopyUnits(const std::string& dataFileName) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(FileSystemPath(dataFileName), error);
  return error || size == 0 ? 1 : static_cast<std::uint64_t>(size);
}

}  // namespace

PrintPress::PrintPress(Job& job, int copies, Spooler& spooler, SpoolerStatus& status,
                       PressListener& listener, StopFlag& stop,
                       std::chrono::milliseconds followInterval, PressJournal* journal)
    : job_(job),
      copies_(std::max(copies, 0)),
      spooler_(spooler),
      status_(status),
      listener_(listener),
      stop_(stop),
      followInterval_(followInterval),
      journal_(journal) {
  report_.copies = copies_;
}

PressReport PrintPress::Run() {
  stop_.Listen(this);
  Send();
  Follow();
  stop_.Listen(nullptr);
  if (report_.stopped &&
      (stop_.CancelsHanded() || handed_ + report_.notSent + report_.empty < copies_))
    listener_.Log(kPrintCancelled + job_.DataFileName());
  if (report_.left > 0) listener_.Log(kPrintLeftWithSpooler + job_.DataFileName());
  LogOutcome();
  return report_;
}

void PrintPress::StopRaised(StopFlag::Clock::time_point deadline) {
  spooler_.CutOffAt(deadline);
  status_.CutOffAt(deadline);
}

void PrintPress::Send() {
  const std::uint64_t unit = CopyUnits(job_.DataFileName());
  const std::uint64_t total = unit * static_cast<std::uint64_t>(copies_);
  listener_.Progress(0, total);
  for (int copy = 0; copy < copies_; ++copy) {
    if (stop_.Raised()) {
      report_.stopped = true;
      return;
    }
    listener_.Sending(copy + 1, copies_);
    CopyListener copyListener(listener_, stop_, journal_, unit * copy, unit, total);
    switch (job_.PrintRaw(spooler_, copyListener)) {
      case RawPrintResult::kStopped:
        report_.stopped = true;
        return;
      case RawPrintResult::kFailed:
        ++report_.notSent;
        if (report_.cause.empty()) report_.cause = copyListener.LastLine();
        // Without the record, no copy is sent that a later start could not account for.
        if (copyListener.Unrecorded()) {
          report_.notSent += copies_ - copy - 1;
          return;
        }
        continue;
      case RawPrintResult::kUnanswered:
        ++report_.notSent;
        if (report_.cause.empty()) report_.cause = copyListener.LastLine();
        ++report_.unanswered;
        continue;
      case RawPrintResult::kEmpty:
        ++report_.empty;
        continue;
      case RawPrintResult::kPrinted:
        break;
    }
    listener_.Progress(unit * (copy + 1), total);
    ++handed_;
    if (const int id = spooler_.DocumentId(); id != 0) {
      if (copyListener.Journalled()) journal_->CopySent(id);
      waiting_.push_back(id);
      report_.documents.push_back(id);
    } else
      ++report_.completed;
  }
}

// Asks about every copy that has not ended, then waits. Cancel cancels what is left; when the
// program ends, it stays with the spooler.
void PrintPress::Follow() {
  while (!waiting_.empty()) {
    if (stop_.Raised()) {
      report_.stopped = true;
      if (stop_.CancelsHanded()) {
        CancelWaiting();
      } else {
        report_.left = static_cast<int>(waiting_.size());
        waiting_.clear();
      }
      return;
    }
    AskWaiting();
    if (waiting_.empty()) return;
    listener_.Following(static_cast<int>(waiting_.size()), handed_);
    stop_.WaitFor(followInterval_);
  }
}

// One round of questions; a question left unanswered ends the round, as the others would be too.
void PrintPress::AskWaiting() {
  bool answered = true;
  std::erase_if(waiting_, [this, &answered](int id) {
    if (!answered) return false;
    const SpoolJobState state = status_.QueryJob(id);
    answered = state != SpoolJobState::kUnknown;
    if (IsFinal(state)) Record(state);
    return IsFinal(state);
  });
}

void PrintPress::Record(SpoolJobState state) {
  switch (state) {
    case SpoolJobState::kCompleted:
      ++report_.completed;
      break;
    case SpoolJobState::kAborted:
      ++report_.aborted;
      break;
    case SpoolJobState::kCancelled:
      ++report_.cancelled;
      break;
    default:
      ++report_.unknown;
      break;
  }
}

// A copy the spooler will not cancel may have ended meanwhile; it is asked how.
void PrintPress::CancelWaiting() {
  for (const int id : waiting_) {
    if (status_.CancelJob(id))
      Record(SpoolJobState::kCancelled);
    else
      Record(status_.QueryJob(id));
  }
  waiting_.clear();
}

void PrintPress::LogOutcome() {
  if (report_.stopped) return;
  const char* label = report_.aborted > 0     ? kPrintAborted
                      : report_.cancelled > 0 ? kPrintCancelledInQueue
                      : report_.unknown > 0   ? kPrintOutcomeUnknown
                                              : nullptr;
  if (label != nullptr) listener_.Log(label + job_.DataFileName());
}

}  // namespace quillaven
