// Questions about printers and documents to the Windows spooler, each on a printer handle of its
// own, opened and closed within the bounded call.
#include "platform/win32/spooler_status_win32.h"

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace quillaven {
namespace {

inline constexpr DWORD kStoppedPrinter =
    PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE |
    PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_PAPER_JAM | PRINTER_STATUS_PAPER_PROBLEM |
    PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_USER_INTERVENTION | PRINTER_STATUS_DOOR_OPEN |
    PRINTER_STATUS_NO_TONER | PRINTER_STATUS_OUTPUT_BIN_FULL | PRINTER_STATUS_SERVER_UNKNOWN;
inline constexpr DWORD kBusyPrinter =
    PRINTER_STATUS_PRINTING | PRINTER_STATUS_PROCESSING | PRINTER_STATUS_BUSY;

// What one question came to: the answer's bits, or why there is none.
struct Answer {
  enum class Outcome { kAnswered, kNoSuchThing, kNoPrinter, kFailed } outcome = Outcome::kFailed;
  DWORD status = 0;
};

// A printer handle for one question, closed when it goes.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(std::string name) {
    if (!OpenPrinterA(name.data(), &printer_, nullptr)) printer_ = nullptr;
  }
  ~OpenedPrinter() {
    if (printer_ != nullptr) ClosePrinter(printer_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE Get() const { return printer_; }

 private:
  HANDLE printer_ = nullptr;
};

// GetPrinterA or GetJobA at level: asked once for the size, then with a buffer of that size.
template <typename Query>
std::vector<BYTE> AskTwice(Query query) {
  DWORD needed = 0;
  query(nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  if (needed == 0 || !query(buffer.data(), needed, &needed)) buffer.clear();
  return buffer;
}

Answer AskPrinter(const std::string& name) {
  OpenedPrinter printer(name);
  if (printer.Get() == nullptr)
    return {GetLastError() == ERROR_INVALID_PRINTER_NAME ? Answer::Outcome::kNoSuchThing
                                                         : Answer::Outcome::kFailed};
  const std::vector<BYTE> info = AskTwice([&](BYTE* buffer, DWORD size, DWORD* needed) {
    return GetPrinterA(printer.Get(), 2, buffer, size, needed);
  });
  if (info.empty()) return {};
  return {Answer::Outcome::kAnswered,
          reinterpret_cast<const PRINTER_INFO_2A*>(info.data())->Status};
}

// A document that has left the queue is asked for in vain: Windows says the parameter (the
// document's number) is wrong, and Wine gives no reason at all.
Answer AskJob(const std::string& printerName, DWORD id) {
  OpenedPrinter printer(printerName);
  if (printer.Get() == nullptr)
    return {GetLastError() == ERROR_INVALID_PRINTER_NAME ? Answer::Outcome::kNoPrinter
                                                         : Answer::Outcome::kFailed};
  SetLastError(ERROR_SUCCESS);
  const std::vector<BYTE> info = AskTwice([&](BYTE* buffer, DWORD size, DWORD* needed) {
    return GetJobA(printer.Get(), id, 1, buffer, size, needed);
  });
  if (info.empty()) {
    const DWORD error = GetLastError();
    if (error == ERROR_INVALID_PARAMETER || error == ERROR_SUCCESS)
      return {Answer::Outcome::kNoSuchThing};
    return {};
  }
  return {Answer::Outcome::kAnswered, reinterpret_cast<const JOB_INFO_1A*>(info.data())->Status};
}

}  // namespace

SpoolJobState JobStateOf(unsigned long status) {
  if (status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE)) return SpoolJobState::kCompleted;
  if (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) return SpoolJobState::kCancelled;
  // An error, a paused or blocked document, a printer out of paper: the spooler tries again.
  if (status & (JOB_STATUS_ERROR | JOB_STATUS_PAUSED | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT |
                JOB_STATUS_BLOCKED_DEVQ | JOB_STATUS_USER_INTERVENTION))
    return SpoolJobState::kWaiting;
  if (status & JOB_STATUS_PRINTING) return SpoolJobState::kPrinting;
  return SpoolJobState::kWaiting;
}

PrinterStatus PrinterStatusOf(unsigned long status) {
  PrinterStatus printer;
  printer.presence = PrinterStatus::Presence::kPresent;
  printer.acceptingJobs = (status & PRINTER_STATUS_PENDING_DELETION) == 0;
  printer.state = (status & kStoppedPrinter) ? PrinterStatus::State::kStopped
                  : (status & kBusyPrinter)  ? PrinterStatus::State::kPrinting
                                             : PrinterStatus::State::kIdle;
  return printer;
}

PrinterStatus Win32SpoolerStatus::QueryPrinter(const std::string& name) {
  PrinterStatus printer;
  if (name.empty()) {
    printer.presence = PrinterStatus::Presence::kMissing;
    return printer;
  }
  const auto answer = calls_.Call<Answer>([name] { return AskPrinter(name); }, bounds_.question);
  if (!answer || answer->outcome == Answer::Outcome::kFailed) return printer;
  if (answer->outcome == Answer::Outcome::kNoSuchThing) {
    printer.presence = PrinterStatus::Presence::kMissing;
    return printer;
  }
  return PrinterStatusOf(answer->status);
}

SpoolJobState Win32SpoolerStatus::QueryJob(int id) {
  const auto printer = book_ ? book_->PrinterOf(id) : std::nullopt;
  if (!printer) return SpoolJobState::kGone;
  const auto answer = calls_.Call<Answer>(
      [printer = *printer, id] { return AskJob(printer, static_cast<DWORD>(id)); },
      bounds_.question);
  if (!answer || answer->outcome == Answer::Outcome::kFailed ||
      answer->outcome == Answer::Outcome::kNoPrinter)
    return SpoolJobState::kUnknown;
  if (answer->outcome == Answer::Outcome::kNoSuchThing) {
    // The spooler keeps no printed documents: one it was handed that has left its queue was
    // printed, unless it was last seen being deleted.
    return book_->LastSeen(id) == SpoolJobState::kCancelled ? SpoolJobState::kCancelled
                                                            : SpoolJobState::kCompleted;
  }
  const SpoolJobState state = JobStateOf(answer->status);
  book_->Seen(id, state);
  return state;
}

// A spooler that numbers documents per process (Wine's) may give the same number to one this run
// starts while the question is asked: the book is looked at again once it is answered.
SpoolJobState Win32SpoolerStatus::QueryEarlierJob(const EarlierDocument& document) {
  const auto ours = [&] { return book_ && book_->PrinterOf(document.id).has_value(); };
  if (ours() || document.printer.empty()) return SpoolJobState::kGone;
  const auto answer =
      calls_.Call<Answer>([printer = document.printer,
                           id = document.id] { return AskJob(printer, static_cast<DWORD>(id)); },
                          bounds_.question);
  if (!answer || answer->outcome == Answer::Outcome::kFailed) return SpoolJobState::kUnknown;
  // Gone with its printer: printed or not, nothing tells.
  if (ours() || answer->outcome == Answer::Outcome::kNoPrinter) return SpoolJobState::kGone;
  if (answer->outcome == Answer::Outcome::kNoSuchThing)
    return document.whole ? SpoolJobState::kCompleted : SpoolJobState::kGone;
  return JobStateOf(answer->status);
}

bool Win32SpoolerStatus::CancelJob(int id) {
  const auto printer = book_ ? book_->PrinterOf(id) : std::nullopt;
  if (!printer) return false;
  const bool cancelled =
      calls_
          .Call<bool>(
              [printer = *printer, id] {
                OpenedPrinter opened(printer);
                return opened.Get() != nullptr && SetJobA(opened.Get(), static_cast<DWORD>(id), 0,
                                                          nullptr, JOB_CONTROL_DELETE);
              },
              bounds_.question)
          .value_or(false);
  if (cancelled) book_->Seen(id, SpoolJobState::kCancelled);
  return cancelled;
}

}  // namespace quillaven
