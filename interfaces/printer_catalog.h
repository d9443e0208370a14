// The printers the print spooler knows, and which of them answer a query.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillaven {

class PrinterCatalog {
 public:
  virtual ~PrinterCatalog() = default;
  // Fills names with the spooler's printers in its order; false, with the spooler's error code
  // in errorCode and names empty, when the list cannot be had at all.
  virtual bool EnumPrinters(std::vector<std::string>& names, int& errorCode) = 0;
  // The name the printer reports when it is opened and answers a query about itself; nothing
  // when it cannot be opened or does not answer.
  virtual std::optional<std::string> QueryPrinter(const std::string& name) = 0;
  // The spooler's default printer; nothing when it has none, or does not answer in time.
  virtual std::optional<std::string> DefaultPrinter() { return std::nullopt; }
};

}  // namespace quillaven
