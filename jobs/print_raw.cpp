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
      return {Transfer::kWriteFailed, total};
    total += static_cast<std::uint64_t>(got);
    listener.Handed(static_cast<std::size_t>(got));
  }
}

// Ends a document that will not be printed; one the spooler will not end is cancelled.
void EndOrCancel(Spooler& spooler) {
  if (!spooler.EndDocument()) spooler.CancelDocument();
}

// A step that fails once a stop was asked for was cut short by it: the copy is stopped.
RawPrintResult Fail(RawPrintListener& listener, const char* message) {
  if (listener.StopRequested()) return RawPrintResult::kStopped;
  listener.Log(message);
  return RawPrintResult::kFailed;
}

const char* TransferError(Transfer outcome) {
  return outcome == Transfer::kReadFailed ? kRawFileReadError : kWritePrinterError;
}

}  // namespace

RawPrintResult SendRawDocument(Spooler& spooler, const std::string& printerName,
                               const std::string& documentName, HeldFile* dataFile,
                               RawPrintListener& listener) {
  // Printer, document, page: each failure leaves nothing open behind it.
  if (!spooler.OpenPrinter(printerName)) return Fail(listener, kOpenPrinterError);
  if (!spooler.StartDocument(documentName)) {
    spooler.ClosePrinter();
    return Fail(listener, kStartDocError);
  }
  // What the spooler holds is known before it holds any of the document.
  if (const int started = spooler.StartedId(); started != 0 && !listener.DocumentStarted(started)) {
    spooler.CancelDocument();
    spooler.ClosePrinter();
    return Fail(listener, kCopyNotRecorded);
  }
  if (!spooler.StartPage()) {
    EndOrCancel(spooler);
    spooler.ClosePrinter();
    return Fail(listener, kStartPageError);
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
    return Fail(listener, TransferError(streamed.outcome));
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
