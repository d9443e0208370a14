// The raw print sequence and its failure table: spooler calls first, then one log line, then
// the result.
#include "jobs/print_raw.h"

#include <cstdint>
#include <memory>

#include "logs/ulogs.h"

namespace quillaven {
namespace {

enum class Transfer { kComplete, kReadFailed, kWriteFailed };

struct Streamed {
  Transfer outcome;
  std::uint64_t bytes;
};

// Copies the whole file into the started page through one buffer.
Streamed Stream(Spooler& spooler, HeldFile& dataFile) {
  if (!dataFile.Rewind()) return {Transfer::kReadFailed, 0};
  const auto buffer = std::make_unique_for_overwrite<char[]>(kPrintBlockSize);
  std::uint64_t total = 0;
  for (;;) {
    const std::int64_t got = dataFile.Read(buffer.get(), kPrintBlockSize);
    if (got == 0) return {Transfer::kComplete, total};
    if (got < 0) return {Transfer::kReadFailed, total};
    if (!spooler.Write(buffer.get(), static_cast<std::size_t>(got)))
      return {Transfer::kWriteFailed, total};
    total += static_cast<std::uint64_t>(got);
  }
}

// Ends a document that will not be printed; one the spooler will not end is cancelled.
void EndOrCancel(Spooler& spooler) {
  if (!spooler.EndDocument()) spooler.CancelDocument();
}

bool Fail(const char* message) {
  ToLog(kLogChannel, message);
  return false;
}

}  // namespace

bool PrintRawDocument(Spooler& spooler, const std::string& printerName,
                      const std::string& documentName, HeldFile* dataFile) {
  // Printer, document, page: each failure leaves nothing open behind it.
  if (!spooler.OpenPrinter(printerName)) return Fail(kOpenPrinterError);
  if (!spooler.StartDocument(documentName)) {
    spooler.ClosePrinter();
    return Fail(kStartDocError);
  }
  if (!spooler.StartPage()) {
    EndOrCancel(spooler);
    spooler.ClosePrinter();
    return Fail(kStartPageError);
  }
  if (dataFile == nullptr) {
    EndOrCancel(spooler);
    spooler.ClosePrinter();
    return Fail(kRawFileNotOpen);
  }

  // A document that lost part of its bytes is cancelled, never printed.
  const Streamed streamed = Stream(spooler, *dataFile);
  if (streamed.outcome != Transfer::kComplete) {
    spooler.CancelDocument();
    spooler.ClosePrinter();
    return Fail(streamed.outcome == Transfer::kReadFailed ? kRawFileReadError : kWritePrinterError);
  }

  // A spooler may refuse to end a document without bytes; there was nothing to print then.
  spooler.EndPage();
  if (!spooler.EndDocument()) {
    spooler.CancelDocument();
    if (streamed.bytes > 0) {
      spooler.ClosePrinter();
      return Fail(kEndDocError);
    }
  }
  spooler.ClosePrinter();
  return true;
}

}  // namespace quillaven
