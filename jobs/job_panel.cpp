// JobPanel: construction in its order, Print with its press on a thread of its own, Cancel, the
// deletion after printing, and the texts a panel shows.
#include "jobs/job_panel.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/utf8.h"
#include "interfaces/print_service_bounds.h"
#include "jobs/printer_watch.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

std::int32_t jobCounter = 0;

inline constexpr char kFilesKept[] = " The job's files are kept.";

// How long freeing the files of a press left running waits for its read of the data file.
inline constexpr std::chrono::milliseconds kFileReadGrace{200};

// "count of copies copies", as the status line counts them.
std::string Copies(int count, int copies) {
  return std::to_string(count) + " of " + std::to_string(copies) + " copies";
}

// How a press that ended without an error is told, and what its panel says of it.
struct Outcome {
  PressOutcome outcome;
  std::string text;
  bool problem;
};

Outcome OutcomeOf(const PressReport& report) {
  const int copies = report.copies;
  if (report.left > 0)
    return {PressOutcome::kLeftWithSpooler,
            "Left with the print service: " + Copies(report.left, copies) + "." + kFilesKept,
            false};
  if (report.stopped)
    return {PressOutcome::kCancelled, std::string("Printing cancelled.") + kFilesKept, true};
  if (report.notSent > 0)
    return {PressOutcome::kFailed, std::string("Printing failed: see the run log.") + kFilesKept,
            true};
  if (report.empty > 0)
    return {PressOutcome::kFailed,
            std::string("Nothing printed: the data file is empty, and the print service takes "
                        "no empty document.") +
                kFilesKept,
            true};
  if (report.aborted > 0)
    return {PressOutcome::kFailed,
            "The printer aborted " + Copies(report.aborted, copies) + "." + kFilesKept, true};
  if (report.cancelled > 0)
    return {PressOutcome::kCancelled,
            "Cancelled in the queue: " + Copies(report.cancelled, copies) + "." + kFilesKept, true};
  if (report.unknown > 0)
    return {PressOutcome::kFailed,
            "Outcome unknown for " + Copies(report.unknown, copies) + "." + kFilesKept, true};
  return {PressOutcome::kPrinted, "Printed: " + Copies(report.completed, copies) + " completed.",
          false};
}

}  // namespace

// What an unattended job that waits for the print service has behind it: the copies asked for in
// all, those printed and their spooler numbers, when its first press began, and the copies it
// waits to send.
struct JobPanel::ServiceWait {
  int asked = 0;
  int printed = 0;
  int left = 0;
  std::vector<int> documents;
  std::chrono::system_clock::time_point started;
};

std::int32_t JobCounter() { return jobCounter; }

std::string ShownValue(const std::string& value) {
  if (value.size() <= kShownBytes) return value;
  std::size_t cut = kShownBytes;
  // UTF-8 text is cut before a character, never inside one.
  if (IsWellFormedUtf8(value))
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
  return value.substr(0, cut) + "...";
}

// The few lines there are, made once: each panel points at its line instead of keeping a copy.
const std::string& PrinterStateText(const PrinterStatus* status) {
  static const std::string checking = "Checking the printer\u2026";
  static const std::string noAnswer = "The print service does not answer";
  static const std::string missing = "No such printer";
  static const std::string present[3][2] = {
      {"Printer idle, not accepting jobs", "Printer idle, accepting jobs"},
      {"Printer printing, not accepting jobs", "Printer printing, accepting jobs"},
      {"Printer stopped, not accepting jobs", "Printer stopped, accepting jobs"}};
  if (status == nullptr) return checking;
  switch (status->presence) {
    case PrinterStatus::Presence::kUnreachable:
    case PrinterStatus::Presence::kNoAnswer:
      return noAnswer;
    case PrinterStatus::Presence::kMissing:
      return missing;
    case PrinterStatus::Presence::kPresent:
      break;
  }
  const int state = status->state == PrinterStatus::State::kIdle       ? 0
                    : status->state == PrinterStatus::State::kPrinting ? 1
                                                                       : 2;
  return present[state][status->acceptingJobs ? 1 : 0];
}

JobPanel::JobPanel(const std::string& ticketPath, JobOrigin origin, const PanelServices& services,
                   const JobObservers& observers)
    : services_(services), observers_(observers), number_(++jobCounter), origin_(origin) {
  if (services_.jobs.printing == nullptr || services_.printers == nullptr)
    throw std::invalid_argument("a job panel needs a print service and a printer watch");
  job_ = std::make_unique<Job>(ticketPath, services_.jobs);
  copies_ = std::clamp<int>(static_cast<std::int16_t>(job_->Copies()), kMinCopies, kMaxCopies);
  job_->LogParameters();
  job_->LockFiles();
  printerWatch_ = services_.printers;
  printerWatch_->Watch(job_->PrinterName(), *this);
  // The state other panels of the printer had asked for shows at once; the next answer follows.
  printerStateText_ = &quillaven::PrinterStateText(printerWatch_->Status(job_->PrinterName()));
}

JobPanel::~JobPanel() {
  StopWatchingPrinter();
  // A failing log sink cannot be reported any more; the press is waited for regardless.
  try {
    if (press_) {
      press_->Leave();
      if (press_->WaitEnded(std::chrono::steady_clock::now() + kEndWaitBound))
        EndPress(false);
      else
        LeavePressRunning();
    }
  } catch (...) {
  }
  // The press's thread keeps the job and itself: neither is ever freed.
  if (pressLeftRunning_) static_cast<void>(job_.release());
}

std::string JobPanel::StatusLine() const {
  if (sender_.empty()) return statusText_;
  const std::string from = kSentFrom + ShownValue(sender_);
  return statusText_.empty() ? from : from + "\n" + statusText_;
}

std::string JobPanel::JobNameCaption() const {
  return "file: " + ShownValue(job_->ConvertedName());
}

std::string JobPanel::PrinterNameCaption() const {
  return "printer: " + ShownValue(job_->PrinterName());
}

// The converted name without the blanks it carries, cut as the label cuts it.
std::string JobPanel::SpokenName() const {
  const std::string& name = job_->ConvertedName();
  const auto first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "Job";
  return "Job " + ShownValue(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

JobPanelButtons JobPanel::Buttons() const {
  return {!Printing(), (Printing() && !cancelling_) || WaitingForService(), !Printing()};
}

void JobPanel::SetCopies(int copies) {
  copies_ = std::clamp(copies, kMinCopies, kMaxCopies);
  observers_.Changed(*this, JobChange::kCopies);
}

int CopiesOfText(const std::string& text, const std::string& separator, int current) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return current;
  const std::size_t end = text.find_last_not_of(' ') + 1;
  const bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  long long count = 0;
  bool digits = false;
  while (at < end) {
    const char c = text[at];
    if (c >= '0' && c <= '9') {
      digits = true;
      count = std::min<long long>(count * 10 + (c - '0'), kMaxCopies + 1LL);
      ++at;
    } else if (!separator.empty() && text.compare(at, separator.size(), separator) == 0) {
      at += separator.size();
    } else {
      return current;  // another mark: no whole number as the control reads it
    }
  }
  if (!digits) return current;
  return static_cast<int>(std::clamp<long long>(negative ? -count : count, kMinCopies, kMaxCopies));
}

void JobPanel::EnterCopies(const std::string& text, const std::string& separator) {
  copies_ = CopiesOfText(text, separator, copies_);
  observers_.Changed(*this, JobChange::kCopies);
}

void JobPanel::Print() { Press(GetCopies(), false); }

void JobPanel::PrintUnattended() { Press(GetCopies(), true); }

// A press asked for anew forgets any wait for the print service: it sends the copies it is given.
void JobPanel::Press(int copies, bool unattended) {
  if (Printing() || pressLeftRunning_ || copies <= 0) return;
  unattended_ = unattended;
  wait_.reset();
  StartPress(copies);
}

// Only the copies the spooler never had are sent: those printed before stay printed.
void JobPanel::TryAgain() {
  if (!WaitingForService() || pressLeftRunning_) return;
  ToLog(kLogChannel, kPrintTriedAgain + job_->DataFileName());
  StartPress(wait_->left);
}

void JobPanel::StopWaiting() {
  unattended_ = false;
  if (WaitingForService())
    EndWaiting(PressOutcome::kFailed,
               std::string("Printing failed: see the run log.") + kFilesKept);
}

void JobPanel::Cancel() {
  if (WaitingForService()) {
    ToLog(kLogChannel, kPrintCancelled + job_->DataFileName());
    EndWaiting(PressOutcome::kCancelled, std::string("Printing cancelled.") + kFilesKept);
    return;
  }
  if (!Printing() || cancelling_) return;
  press_->Stop();
  cancelling_ = true;
  observers_.Changed(*this, JobChange::kPrinting);
  ShowStatus("Cancelling\u2026", false);
}

void JobPanel::ShowEarlierOutcome(const std::string& text, bool problem) {
  if (Printing()) return;
  ShowStatus(text, problem);
}

void JobPanel::LeavePrinting() {
  if (press_) press_->Leave();
}

bool JobPanel::FinishPrinting(std::chrono::steady_clock::time_point deadline) {
  if (!press_) return true;
  if (!press_->WaitEnded(deadline)) {
    LeavePressRunning();
    return false;
  }
  EndPress(true);
  return true;
}

// The press has been told to leave, so it hands the spooler nothing more: what it handed stays
// there, the copy it was sending is dropped. Its files are freed now, so a new start can list the
// job while this one still ends; a read of the data file in progress ends first, briefly.
void JobPanel::LeavePressRunning() {
  PressThread* press = press_.release();
  press->Abandon();
  pressLeftRunning_ = true;
  cancelling_ = false;
  for (const auto& line : press->TakeLines()) ToLog(kLogChannel, line);
  ToLog(kLogChannel, kPrintLeftRunning + job_->DataFileName());
  job_->UnlockFilesBy(std::chrono::steady_clock::now() + kFileReadGrace);
}

// The press's notices reach this panel on the window's thread, in the order it sent them, so its
// last lines and progress come before its end.
void JobPanel::StartPress(int copies) {
  progress_ = 0;
  cancelling_ = false;
  observers_.Changed(*this, JobChange::kProgress);
  PressThreadListener& listener = *this;
  press_ = std::make_unique<PressThread>(*job_, copies, *services_.jobs.printing, services_.loop,
                                         listener, kFollowInterval, journal_);
  observers_.Changed(*this, JobChange::kPrinting);
}

void JobPanel::PressLinesReady() {
  if (!press_) return;
  for (const auto& line : press_->TakeLines()) ToLog(kLogChannel, line);
}

void JobPanel::PressProgressed(int percent) {
  progress_ = percent;
  observers_.Changed(*this, JobChange::kProgress);
}

void JobPanel::PressSending(int copy, int copies) {
  ShowPressStatus("Sending copy " + std::to_string(copy) + " of " + std::to_string(copies));
}

void JobPanel::PressFollowing(int waiting, int handed) {
  ShowPressStatus("Sent; waiting for the printer to print " + Copies(waiting, handed));
}

void JobPanel::PressFinished() {
  if (press_) EndPress(true);
}

// The outcome is on disk (the lines logged, the files deleted or left) before anyone is told.
void JobPanel::EndPress(bool shown) {
  press_->Join();
  const std::vector<std::string> lines = press_->TakeLines();
  const PressReport report = press_->Report();
  const std::exception_ptr error = press_->Error();
  PressEnd end;
  end.started = press_->StartTime();
  end.ended = press_->EndTime();
  press_.reset();
  cancelling_ = false;
  if (shown) observers_.Changed(*this, JobChange::kPrinting);
  for (const auto& line : lines) ToLog(kLogChannel, line);
  const bool deletes = !error && DeletesAfter(report);
  const bool deleted = deletes && DeleteJobFiles();
  if (shown) TellEnd(end, report, error != nullptr, deletes, deleted);
  if (error) std::rethrow_exception(error);
}

// Files go only once the spooler has printed every copy: a copy that failed, was cancelled or
// aborted, or whose end is unknown keeps them.
bool JobPanel::DeletesAfter(const PressReport& report) const {
  return report.AllCompleted() && deleteAfterPrinting_;
}

// As the job is gone from the list, its printer is no longer watched for it.
bool JobPanel::DeleteJobFiles() {
  const bool deleted = job_->DeleteFiles(false);
  StopWatchingPrinter();
  hidden_ = true;
  return deleted;
}

// An unattended press that only a print service without an answer kept back waits for it: told
// as failed, with the wait as its reason, and Cancel works on it until it is tried again.
void JobPanel::TellEnd(PressEnd& end, const PressReport& pressed, bool failed, bool hides,
                       bool deleted) {
  const PressReport report = WithWaitedCopies(pressed);
  if (wait_) end.started = wait_->started;
  const bool waits = !failed && unattended_ && pressed.OnlyUnanswered();
  Outcome told =
      failed ? Outcome{PressOutcome::kFailed, std::string("Printing failed.") + kFilesKept, true}
             : OutcomeOf(report);
  if (waits) {
    told = {PressOutcome::kFailed, kWaitingForService, false};
    wait_ = std::make_unique<ServiceWait>(ServiceWait{
        report.copies, report.completed, pressed.unanswered, report.documents, end.started});
  } else {
    wait_.reset();
  }
  Describe(end, report, told.outcome, told.text);
  end.filesDeleted = deleted;
  // A job printed whole and deleted is no longer shown; any other keeps its panel, which says
  // how the press ended.
  if (!hides) {
    statusText_ = told.text;
    statusProblem_ = told.problem;
  }
  observers_.PressEnded(*this, end);
  observers_.Changed(*this, hides ? JobChange::kHidden : JobChange::kStatus);
  if (waits) observers_.Changed(*this, JobChange::kPrinting);
}

PressReport JobPanel::WithWaitedCopies(const PressReport& pressed) const {
  PressReport report = pressed;
  if (!wait_) return report;
  report.copies += wait_->printed;
  report.completed += wait_->printed;
  report.documents.insert(report.documents.begin(), wait_->documents.begin(),
                          wait_->documents.end());
  return report;
}

void JobPanel::Describe(PressEnd& end, const PressReport& report, PressOutcome outcome,
                        const std::string& reason) const {
  end.name = job_->ConvertedName();
  end.printer = job_->PrinterName();
  end.ticketPath = job_->TicketFileName();
  end.dataFile = job_->DataFileName();
  end.origin = origin_;
  end.copiesAsked = report.copies;
  end.copiesPrinted = report.completed;
  end.outcome = outcome;
  if (outcome != PressOutcome::kPrinted) end.reason = reason;
  if (outcome == PressOutcome::kFailed) end.cause = report.cause;
  end.spoolerJobs = report.documents;
}

void JobPanel::EndWaiting(PressOutcome outcome, const std::string& text) {
  PressReport report;
  report.copies = wait_->asked;
  report.completed = wait_->printed;
  report.documents = wait_->documents;
  PressEnd end;
  end.started = wait_->started;
  end.ended = std::chrono::system_clock::now();
  wait_.reset();
  Describe(end, report, outcome, text);
  statusText_ = text;
  statusProblem_ = true;
  observers_.PressEnded(*this, end);
  observers_.Changed(*this, JobChange::kStatus);
  observers_.Changed(*this, JobChange::kPrinting);
}

void JobPanel::StopWatchingPrinter() {
  if (!printerWatch_) return;
  if (job_) printerWatch_->Unwatch(job_->PrinterName(), *this);
  printerWatch_ = nullptr;
}

void JobPanel::ShowStatus(const std::string& text, bool problem) {
  statusText_ = text;
  statusProblem_ = problem;
  observers_.Changed(*this, JobChange::kStatus);
}

// Where the press is, unless Cancel was pressed: that is what the panel says until it ends.
void JobPanel::ShowPressStatus(const std::string& text) {
  if (!cancelling_) ShowStatus(text, false);
}

void JobPanel::PrinterStateChanged(const std::string&) { ShowPrinterState(); }

void JobPanel::ShowPrinterState() {
  if (!printerWatch_) return;
  printerStateText_ = &quillaven::PrinterStateText(printerWatch_->Status(job_->PrinterName()));
  observers_.Changed(*this, JobChange::kPrinterState);
}

}  // namespace quillaven
