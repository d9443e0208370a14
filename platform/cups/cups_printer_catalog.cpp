// The printer list from CUPS: CUPS-Get-Printers, then one Get-Printer-Attributes per queue, each
// on a bounded connection of its own.
#include "platform/cups/cups_printer_catalog.h"

#include <cups/cups.h>

#include "interfaces/print_service_bounds.h"
#include "platform/cups/cups_requests.h"

namespace quillaven {
namespace {

// A scheduler without queues answers the list with "not found".
bool ListingFailed(int status) {
  // IPP success codes run up to successful-ok-events-complete, so a range test is needed rather
  // than equality with IPP_STATUS_OK.
  return status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND;
}

// The two find calls share a cursor kept inside response, so no other lookup on it may come
// between them. The strings belong to response, and copying them lets the caller delete it
// afterwards.
std::vector<std::string> PrinterNames(ipp_t* response) {
  std::vector<std::string> names;
  for (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
       attribute != nullptr;
       attribute = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
    names.emplace_back(ippGetString(attribute, 0, nullptr));
  return names;
}

}  // namespace

// Takes request on both paths: it is deleted here when no connection comes about, and otherwise
// the library frees it while sending.
ipp_t* CupsPrinterCatalog::Ask(ipp_t* request, int& status) {
  // unanswered_ is tested first, so after one timeout not even a connection is tried.
  if (unanswered_ || !connection_.Begin(kQuestionBound)) {
    ippDelete(request);
    const ipp_status_t last = cupsLastError();
    // A connection refused outright keeps the library's own error code. A timeout, or a last code
    // that reads as success, becomes service unavailable, so a failure here never carries a
    // success status.
    status = !unanswered_ && !connection_.GaveUp() && last > IPP_STATUS_OK_EVENTS_COMPLETE
                 ? last
                 : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    // Only giving up is remembered; after a plain connection failure the next question tries
    // again.
    unanswered_ = unanswered_ || connection_.GaveUp();
    return nullptr;
  }
  ipp_t* response = DoRequest(connection_.Http(), request, status);
  // Whatever arrived by the time the connection gave up is dropped, so callers see null with an
  // error status.
  if (connection_.GaveUp()) {
    unanswered_ = true;
    status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    ippDelete(response);
    response = nullptr;
  }
  connection_.Close();  // each question on a connection of its own, as the printer poll does
  return response;
}

// A new list starts a new report: the scheduler is asked again.
bool CupsPrinterCatalog::EnumPrinters(std::vector<std::string>& names, int& errorCode) {
  names.clear();
  unanswered_ = false;
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  int status = 0;
  ipp_t* response = Ask(request, status);
  if (ListingFailed(status) || (response == nullptr && status != IPP_STATUS_ERROR_NOT_FOUND)) {
    errorCode =
        status > IPP_STATUS_OK_EVENTS_COMPLETE ? status : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    ippDelete(response);
    return false;
  }
  if (response != nullptr) names = PrinterNames(response);
  ippDelete(response);
  return true;
}

std::optional<std::string> CupsPrinterCatalog::QueryPrinter(const std::string& name) {
  // Answered without asking the scheduler, so such a name costs no waiting time and cannot set
  // unanswered_.
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  int status = 0;
  ipp_t* response = Ask(NewQueueRequest(name), status);
  std::optional<std::string> reported;
  // An error answer can carry a response too, so both the response and its status are checked.
  if (response != nullptr && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* printer = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
      reported = ippGetString(printer, 0, nullptr);
  }
  ippDelete(response);
  return reported;
}

std::optional<std::string> CupsPrinterCatalog::DefaultPrinter() {
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-name");
  int status = 0;
  ipp_t* response = Ask(request, status);
  std::optional<std::string> name;
  if (response != nullptr && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* printer = ippFindAttribute(response, "printer-name", IPP_TAG_NAME))
      name = ippGetString(printer, 0, nullptr);
  }
  ippDelete(response);
  return name;
}

}  // namespace quillaven
