// The raw print sequence: one document of one page, the data file streamed in 64 KiB blocks.
#pragma once

#include <cstddef>
#include <string>

#include "interfaces/held_file.h"
#include "interfaces/spooler.h"

namespace quillaven {

// Size of the one transfer buffer of each print.
inline constexpr std::size_t kPrintBlockSize = 65536;

// Messages of the print sequence, one per failure.
inline constexpr char kOpenPrinterError[] = "Error: OpenPrinter()";
inline constexpr char kStartDocError[] = "Error: StartDocPrinter()";
inline constexpr char kStartPageError[] = "Error: StartPagePrinter()";
inline constexpr char kRawFileNotOpen[] = "ERROR: RAW file not open.";
inline constexpr char kRawFileReadError[] = "ERROR: RAW file read failed.";
inline constexpr char kWritePrinterError[] = "Error: WritePrinter()";
inline constexpr char kEndDocError[] = "Error: EndDocPrinter()";
inline constexpr char kRawFileEmptyRefused[] =
    "ERROR: RAW file empty; the spooler takes no empty document.";

// What the one who runs a print hears and steers of it.
class RawPrintListener {
 public:
  virtual ~RawPrintListener() = default;
  // The print sequence's `line` for a failure.
  virtual void Log(const std::string& line) = 0;
  // `size` more bytes of the document are with the spooler.
  virtual void Handed(std::size_t size) = 0;
  // Asked before each block is read: true abandons the document.
  virtual bool StopRequested() = 0;
};

enum class RawPrintResult {
  kPrinted,     // handed over whole, or an empty file the spooler ended as an empty document
  kFailed,      // one line logged
  kStopped,     // abandoned on request, or failed once a stop was asked for; nothing logged
  kEmpty,       // an empty file the spooler would not end as a document: cancelled, nothing
                // printed, one line logged
  kUnanswered,  // the spooler did not answer (unreachable, or not within its bound) before it
                // had the whole document: nothing of it prints; one line logged
};

// Sends `dataFile`, from its start, to `printerName` as one raw document named `documentName`,
// telling `listener` of each block handed over and asking it before each block whether to go on.
// kPrinted when the whole file was handed over and the document ended (an empty file too, where
// the spooler ends an empty document); after any failure, one line to `listener`, and nothing of
// the document stays in the queue; a document stopped part-way is cancelled like one that failed.
// A step before the document is whole with the spooler that fails for want of an answer is
// kUnanswered; an end of the document left unanswered is kFailed, as the document may print.
// `dataFile` null: the data file is not open.
RawPrintResult SendRawDocument(Spooler& spooler, const std::string& printerName,
                               const std::string& documentName, HeldFile* dataFile,
                               RawPrintListener& listener);

}  // namespace quillaven
