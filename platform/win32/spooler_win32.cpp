// The raw print sequence on the Windows spooler, every call made through BoundedCalls. The data a
// call uses is its own copy: a call given up on may still run after the caller has gone on.
#include "platform/win32/spooler_win32.h"

#include <windows.h>
#include <winspool.h>

// The ANSI calls are named as such; the spooler interface's own names are no macros here.
#undef OpenPrinter

#include <algorithm>
#include <optional>
#include <vector>

namespace quillaven {
namespace {

inline constexpr char kRawDatatype[] = "RAW";

// Whether OpenPrinterA failed with error because the spooler's service could not be reached,
// rather than because it knows no such printer.
bool ServiceUnreachable(DWORD error) {
  return error == RPC_S_SERVER_UNAVAILABLE || error == RPC_S_SERVER_TOO_BUSY ||
         error == RPC_S_CALL_FAILED || error == RPC_S_CALL_FAILED_DNE;
}

// Whether the spooler still holds job as a document to print: listed, and neither being deleted
// nor deleted.
bool StillHeld(HANDLE printer, DWORD job) {
  DWORD needed = 0;
  GetJobA(printer, job, 1, nullptr, 0, &needed);
  if (needed == 0) return false;
  std::vector<BYTE> buffer(needed);
  if (!GetJobA(printer, job, 1, buffer.data(), needed, &needed)) return false;
  const DWORD status = reinterpret_cast<const JOB_INFO_1A*>(buffer.data())->Status;
  return (status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) == 0;
}

// Cuts a started document short with every means the spooler offers for it: its job deleted and
// the printer's spooling aborted. True when the spooler still holds it all the same (Wine ignores
// both): closing the printer would then end the document and print what it received, so that
// printer must stay open.
bool AbandonDocument(HANDLE printer, DWORD job) {
  SetJobA(printer, job, 0, nullptr, JOB_CONTROL_DELETE);
  AbortPrinter(printer);
  return StillHeld(printer, job);
}

}  // namespace

Win32Spooler::~Win32Spooler() { ClosePrinter(); }

bool Win32Spooler::OnPrinter(std::function<bool(void* printer)> call,
                             std::chrono::milliseconds bound) {
  lastFailure_ = SpoolerFailure::kRefused;
  if (printer_ == nullptr) return false;
  const std::optional<bool> result = calls_.Call<bool>(
      [call = std::move(call), printer = printer_] { return call(printer); }, bound);
  if (!result) lastFailure_ = SpoolerFailure::kNoAnswer;
  return result.value_or(false);
}

bool Win32Spooler::OpenPrinter(const std::string& name) {
  ClosePrinter();
  lastFailure_ = SpoolerFailure::kRefused;
  // The spooler may take an empty name for its own server or the default printer: never asked.
  if (name.empty()) return false;
  const auto opened = std::make_shared<HANDLE>(nullptr);
  const auto error = std::make_shared<DWORD>(ERROR_SUCCESS);
  const bool answered = calls_.Run(
      [name = std::string(name), opened, error]() mutable {
        if (!OpenPrinterA(name.data(), opened.get(), nullptr)) {
          *opened = nullptr;
          *error = GetLastError();
        }
      },
      bounds_.document);
  if (!answered) {
    lastFailure_ = SpoolerFailure::kNoAnswer;
    // A printer that opens after all is closed again.
    calls_.Post([opened] {
      if (*opened != nullptr) ::ClosePrinter(*opened);
    });
    return false;
  }
  if (*opened == nullptr) {
    if (ServiceUnreachable(*error)) lastFailure_ = SpoolerFailure::kUnreachable;
    return false;
  }
  printer_ = *opened;
  keepOpen_ = std::make_shared<bool>(false);
  printerName_ = name;
  return true;
}

bool Win32Spooler::StartDocument(const std::string& title) {
  handedJobId_ = 0;
  jobId_ = 0;
  lastFailure_ = SpoolerFailure::kRefused;
  if (printer_ == nullptr) return false;
  const auto job = std::make_shared<DWORD>(0);
  const bool answered = calls_.Run(
      [title = std::string(title), job, printer = printer_]() mutable {
        DOC_INFO_1A document{title.empty() ? nullptr : title.data(), nullptr,
                             const_cast<char*>(kRawDatatype)};
        *job = StartDocPrinterA(printer, 1, reinterpret_cast<BYTE*>(&document));
      },
      bounds_.document);
  if (!answered) {
    lastFailure_ = SpoolerFailure::kNoAnswer;
    // A document that starts after all is deleted again, before the printer closes.
    calls_.Post([job, printer = printer_, keepOpen = keepOpen_] {
      if (*job != 0 && AbandonDocument(printer, *job)) *keepOpen = true;
    });
    return false;
  }
  jobId_ = *job;
  // Noted from its start: a question about an earlier run's document of the same number is then
  // known to be about another one.
  if (jobId_ != 0 && book_) book_->Record(static_cast<int>(jobId_), printerName_);
  return jobId_ != 0;
}

bool Win32Spooler::StartPage() {
  lastFailure_ = SpoolerFailure::kRefused;
  if (jobId_ == 0) return false;
  return OnPrinter([](HANDLE printer) { return StartPagePrinter(printer) != 0; }, bounds_.document);
}

bool Win32Spooler::Write(const char* data, std::size_t size) {
  lastFailure_ = SpoolerFailure::kRefused;
  if (jobId_ == 0) return false;
  auto block = std::make_shared<std::string>(data, size);
  return OnPrinter(
      [block](HANDLE printer) {
        std::size_t done = 0;
        while (done < block->size()) {
          const DWORD wanted =
              static_cast<DWORD>(std::min<std::size_t>(block->size() - done, 1u << 30));
          DWORD written = 0;
          if (!WritePrinter(printer, block->data() + done, wanted, &written) || written == 0)
            return false;
          done += written;
        }
        return true;
      },
      bounds_.document);
}

void Win32Spooler::EndPage() {
  OnPrinter([](HANDLE printer) { return EndPagePrinter(printer) != 0; }, bounds_.document);
}

bool Win32Spooler::EndDocument() {
  lastFailure_ = SpoolerFailure::kRefused;
  if (jobId_ == 0) return false;
  if (!OnPrinter([](HANDLE printer) { return EndDocPrinter(printer) != 0; }, bounds_.document))
    return false;
  handedJobId_ = static_cast<int>(jobId_);
  jobId_ = 0;  // handed over for printing
  if (book_) book_->Record(handedJobId_, printerName_);
  return true;
}

// Queued, not waited for: after a call that did not end in time it runs once that one has.
void Win32Spooler::CancelDocument() {
  if (jobId_ == 0 || printer_ == nullptr) return;
  calls_.Post([printer = printer_, job = jobId_, keepOpen = keepOpen_] {
    if (AbandonDocument(printer, job)) *keepOpen = true;
  });
  jobId_ = 0;
}

// A printer whose cut-short document the spooler would not let go of is left open: its document
// then stays unfinished and is never printed, and the handle goes with the process.
void Win32Spooler::ClosePrinter() {
  CancelDocument();
  if (printer_ != nullptr)
    calls_.Post([printer = printer_, keepOpen = keepOpen_] {
      if (!*keepOpen) ::ClosePrinter(printer);
    });
  printer_ = nullptr;
  keepOpen_.reset();
  printerName_.clear();
}

}  // namespace quillaven
