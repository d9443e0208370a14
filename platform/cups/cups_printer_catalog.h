// PrinterCatalog over the CUPS scheduler: its queues, each asked for its attributes.
#pragma once

#include <string>
#include <utility>

#include "interfaces/printer_catalog.h"
#include "platform/cups/cups_connection.h"

struct _ipp_s;

namespace quillaven {

// Each question waits at most kQuestionBound; once one has gone unanswered, the scheduler is not
// asked again until the next list is asked for, and the later questions fail at once, so the
// whole report stays short.
class CupsPrinterCatalog : public PrinterCatalog {
 public:
  // server: the scheduler's socket path or host[:port]; empty: the one the CUPS library picks
  // (CUPS_SERVER, client.conf, the local scheduler).
  explicit CupsPrinterCatalog(std::string server = std::string())
      : connection_(std::move(server)) {}

  // The scheduler's queues (CUPS-Get-Printers), in its order. False with CUPS's status code
  // (ipp_status_t) when the scheduler cannot be reached, does not answer in time or refuses the
  // list; no queues at all is an empty list, not a failure.
  bool EnumPrinters(std::vector<std::string>& names, int& errorCode) override;
  // The queue's name when the scheduler answers Get-Printer-Attributes for it; nothing when the
  // queue is unknown, the name empty, the query refused (by policy, for instance) or unanswered.
  std::optional<std::string> QueryPrinter(const std::string& name) override;
  // The scheduler's default queue (CUPS-Get-Default); nothing when it has none, or the question
  // is refused or unanswered.
  std::optional<std::string> DefaultPrinter() override;

 private:
  // Asks request (taking it); the response or null, status the scheduler's or library's code.
  _ipp_s* Ask(_ipp_s* request, int& status);

  CupsConnection connection_;
  bool unanswered_ = false;  // a question went unanswered: ask nothing more
};

}  // namespace quillaven
