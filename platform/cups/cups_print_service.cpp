// The CUPS objects each printing thread works through.
#include "platform/cups/cups_print_service.h"

#include <utility>

#include "platform/cups/cups_spooler.h"
#include "platform/cups/cups_spooler_status.h"

namespace quillaven {

// Hands out CUPS-backed spooler and status objects, all built from the one stored server string.
// Each call makes a new object owned by the caller, so threads share no connection through this
// class.
CupsPrintService::CupsPrintService(std::string server) : server_(std::move(server)) {}

std::unique_ptr<Spooler> CupsPrintService::NewSpooler() const {
  return std::make_unique<CupsSpooler>(server_);
}

std::unique_ptr<SpoolerStatus> CupsPrintService::NewStatus() const {
  return std::make_unique<CupsSpoolerStatus>(server_);
}

}  // namespace quillaven
