// The raw print sequence and its failure table: spooler calls first, then one line to the
// listener, then the result.
#include "jobs/print_raw.h"

#include <cstdint>
#include <memory>

namespace quillaven {
namespace {

enum class Transfer { kComplete, kReadFailed, kWriteFailed, kStopped };

struct Streamed {
  Transfer outcome;
  std::uint64_t bytes;
  SpoolerFailure met = SpoolerFailure::kRefused;  // what a failed write met
};

// Copies the whole file into the started page through one buffer, asking before each block
// whether to go on.
Streamed Stream(Spooler& spooler, HeldFile& dataFile, RawPrintListener& listener) {
  if (!dataFile.Rewind()) return {Transfer::kReadFailed, 0};
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPrintBlockSize);
  std::uint64_t total = 0;
  for (;;) {
    if (listener.StopRequested()) return {Transfer::kStopped, total};
    const std::int64_t got = dataFile.Read(buffer.get(), kPrintBlockSize);
    if (got == 0) return {Transfer::kComplete, total};
    if (got < 0) return {Transfer::kReadFailed, total};
    if (!spooler.Write(buffer.get(), static_cast<std::size_t>(got)))
      return {Transfer::kWriteFailed, total, spooler.LastFailure()};
    total += static_cast<std::uint64_t>(got);
    listener.Handed(static_cast<std::size_t>(got));
  }
}

// Ends a document that will not be printed; one the spooler will not end is cancelled.
void EndOrCancel(Spooler& spooler) {
  if (!spooler.EndDocument()) spooler.CancelDocument();
}

// A step that fails once a stop was asked for was cut short by it: the copy is stopped. One that
// met a spooler that did not answer, before the document was whole with it, is unanswered.
RawPrintResult Fail(RawPrintListener& listener, const char* message,
                    SpoolerFailure met = SpoolerFailure::kRefused) {
  if (listener.StopRequested()) return RawPrintResult::kStopped;
  listener.Log(message);
  return met == SpoolerFailure::kRefused ? RawPrintResult::kFailed : RawPrintResult::kUnanswered;
}

const char* TransferError(Transfer outcome) {
  return outcome == Transfer::kReadFailed ? kRawFileReadError : kWritePrinterError;
}

}  // namespace

RawPrintResult SendRawDocument(Spooler& spooler, const std::string& printerName,
                               const std::string& documentName, HeldFile* dataFile,
                               RawPrintListener& listener) {
  // Printer, document, page: each failure leaves nothing open behind it.
  if (!spooler.OpenPrinter(printerName))
    return Fail(listener, kOpenPrinterError, spooler.LastFailure());
  if (!spooler.StartDocument(documentName)) {
    const SpoolerFailure met = spooler.LastFailure();
    spooler.ClosePrinter();
    return Fail(listener, kStartDocError, met);
  }
  if (!spooler.StartPage()) {
    const SpoolerFailure met = spooler.LastFailure();
    EndOrCancel(spooler);
    spooler.ClosePrinter();
    return Fail(listener, kStartPageError, met);
  }
  if (dataFile == nullptr) {
    EndOrCancel(spooler);
    spooler.ClosePrinter();
    return Fail(listener, kRawFileNotOpen);
  }

  // A document that lost part of its bytes, or was stopped, is cancelled, never printed.
  const Streamed streamed = Stream(spooler, *dataFile, listener);
  if (streamed.outcome != Transfer::kComplete) {
    spooler.CancelDocument();
    spooler.ClosePrinter();
    if (streamed.outcome == Transfer::kStopped) return RawPrintResult::kStopped;
    return Fail(listener, TransferError(streamed.outcome), streamed.met);
  }

  // A spooler may refuse to end a document without bytes (CUPS does): nothing printed then, and
  // it is said so, so the job's files are not taken for printed.
  spooler.EndPage();
  if (!spooler.EndDocument()) {
    spooler.CancelDocument();
    spooler.ClosePrinter();
    if (streamed.bytes > 0) return Fail(listener, kEndDocError);
    if (listener.StopRequested()) return RawPrintResult::kStopped;
    listener.Log(kRawFileEmptyRefused);
    return RawPrintResult::kEmpty;
  }
  spooler.ClosePrinter();
  return RawPrintResult::kPrinted;
}

}  // namespace quillaven
