// Stand-ins for the platform's small services where a core test needs one that answers plainly:
// every connection this user's, a catalog of one printer or of none, no environment.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "interfaces/connection_owners.h"
#include "interfaces/printer_catalog.h"
#include "interfaces/process_environment.h"

namespace quillaven::testing {

// Every connection is held by this user.
class SameUser : public ConnectionOwners {
 public:
  Owner OwnerOf(const Ends&, std::string&) const override { return Owner::kThisUser; }
};

// The spooler's one printer, "cap".
class OnePrinter : public PrinterCatalog {
 public:
  bool EnumPrinters(std::vector<std::string>& names, int&) override {
    names = {"cap"};
    return true;
  }
  std::optional<std::string> QueryPrinter(const std::string& name) override { return name; }
};

// A spooler with no printers.
class NoPrinters : public PrinterCatalog {
 public:
  bool EnumPrinters(std::vector<std::string>& names, int&) override {
    names.clear();
    return true;
  }
  std::optional<std::string> QueryPrinter(const std::string&) override { return std::nullopt; }
};

// A process with no environment variables.
class NoEnvironment : public ProcessEnvironment {
 public:
  std::vector<std::string> Variables() const override { return {}; }
};

}  // namespace quillaven::testing
