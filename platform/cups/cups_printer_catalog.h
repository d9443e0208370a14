// PrinterCatalog over the CUPS scheduler: its queues, each asked for its attributes.
#pragma once

#include <string>
#include <utility>

#include "platform/printer_catalog.h"

struct _http_s;
struct cups_dest_s;

namespace quillaven {

class CupsPrinterCatalog : public PrinterCatalog {
 public:
  // server: the scheduler's socket path or host[:port]; empty: the one the CUPS library picks
  // (CUPS_SERVER, client.conf, the local scheduler).
  explicit CupsPrinterCatalog(std::string server = std::string()) : server_(std::move(server)) {}
  ~CupsPrinterCatalog() override;
  CupsPrinterCatalog(const CupsPrinterCatalog&) = delete;
  CupsPrinterCatalog& operator=(const CupsPrinterCatalog&) = delete;

  // The scheduler's queues, once each (a user's saved instances of a queue are not listed
  // again). False with CUPS's status code (ipp_status_t) when the scheduler cannot be reached or
  // refuses the list; no queues at all is an empty list, not a failure.
  bool EnumPrinters(std::vector<std::string>& names, int& errorCode) override;
  // The queue's name when the scheduler answers Get-Printer-Attributes for it; nothing when the
  // queue is unknown, the name empty, or the query refused (by policy, for instance).
  std::optional<std::string> QueryPrinter(const std::string& name) override;

 private:
  bool Connect();
  void Release();

  std::string server_;
  _http_s* http_ = nullptr;
  cups_dest_s* dests_ = nullptr;
  int destCount_ = 0;
};

}  // namespace quillaven
