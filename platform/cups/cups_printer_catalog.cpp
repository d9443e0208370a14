// The printer list from CUPS: CUPS-Get-Printers through cupsGetDests2, then one
// Get-Printer-Attributes per queue through cupsCopyDestInfo, on one connection.
#include "platform/cups/cups_printer_catalog.h"

#include <cups/cups.h>

namespace quillaven {
namespace {

inline constexpr int kConnectTimeoutMs = 30000;

// cupsGetDests2 answers 0 both for a scheduler without queues and for a failed request.
bool ListingFailed(ipp_status_t status) {
  return status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND;
}

}  // namespace

CupsPrinterCatalog::~CupsPrinterCatalog() { Release(); }

void CupsPrinterCatalog::Release() {
  cupsFreeDests(destCount_, dests_);
  dests_ = nullptr;
  destCount_ = 0;
  if (http_) httpClose(http_);
  http_ = nullptr;
}

bool CupsPrinterCatalog::Connect() {
  if (http_) return true;
  const char* server = server_.empty() ? cupsServer() : server_.c_str();
  http_ = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                       kConnectTimeoutMs, nullptr);
  return http_ != nullptr;
}

bool CupsPrinterCatalog::EnumPrinters(std::vector<std::string>& names, int& errorCode) {
  names.clear();
  Release();
  if (!Connect()) {
    const ipp_status_t status = cupsLastError();
    errorCode =
        status > IPP_STATUS_OK_EVENTS_COMPLETE ? status : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    return false;
  }
  destCount_ = cupsGetDests2(http_, &dests_);
  const ipp_status_t status = cupsLastError();
  if (destCount_ == 0 && ListingFailed(status)) {
    errorCode = status;
    Release();
    return false;
  }
  for (int i = 0; i < destCount_; ++i)
    if (!dests_[i].instance) names.emplace_back(dests_[i].name);
  return true;
}

std::optional<std::string> CupsPrinterCatalog::QueryPrinter(const std::string& name) {
  if (name.empty() || !Connect()) return std::nullopt;
  cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, destCount_, dests_);
  cups_dest_t* fetched = dest ? nullptr : cupsGetNamedDest(http_, name.c_str(), nullptr);
  if (!dest) dest = fetched;
  std::optional<std::string> reported;
  if (dest) {
    if (cups_dinfo_t* info = cupsCopyDestInfo(http_, dest)) {
      reported = dest->name;
      cupsFreeDestInfo(info);
    }
  }
  cupsFreeDests(fetched ? 1 : 0, fetched);
  return reported;
}

}  // namespace quillaven
