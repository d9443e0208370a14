// PrinterCatalog over the Windows print spooler: EnumPrintersA at level 4, then each printer
// opened and asked for its level 2 record; each call bounded (spooler_bounds.h).
#pragma once

#include "interfaces/printer_catalog.h"
#include "platform/win32/bounded_calls.h"
#include "platform/win32/spooler_bounds.h"

namespace quillaven {

// The code the list's failure is reported with when the spooler does not answer in time.
inline constexpr int kSpoolerTimeoutCode = 1460;  // ERROR_TIMEOUT

class Win32PrinterCatalog : public PrinterCatalog {
 public:
  explicit Win32PrinterCatalog(SpoolerBounds bounds = {}) : bounds_(bounds) {}

  // The local printers and the connections to shared ones (PRINTER_ENUM_LOCAL |
  // PRINTER_ENUM_CONNECTIONS). False with GetLastError's code, or kSpoolerTimeoutCode when the
  // spooler does not answer in time.
  bool EnumPrinters(std::vector<std::string>& names, int& errorCode) override;
  // The name in the printer's level 2 record; nothing when it cannot be opened, does not answer,
  // or an earlier question is still unanswered.
  std::optional<std::string> QueryPrinter(const std::string& name) override;
  // The user's default printer (GetDefaultPrinterA); nothing when there is none, or the spooler
  // does not answer in time.
  std::optional<std::string> DefaultPrinter() override;

 private:
  SpoolerBounds bounds_;
  BoundedCalls calls_;
};

}  // namespace quillaven
