// Questions about printers and jobs to the CUPS scheduler, on one kept connection.
#include "platform/cups/cups_spooler_status.h"

#include <cups/cups.h>

#include <utility>

#include "platform/cups/cups_connect.h"

namespace quillaven {
namespace {

// Short: a scheduler that does not answer must not hold up the window's closing for long.
inline constexpr int kConnectTimeoutMs = 5000;

enum IppPrinterState { kIppPrinterIdle = 3, kIppPrinterProcessing = 4 };
enum IppJobState {
  kIppJobPending = 3,
  kIppJobHeld = 4,
  kIppJobProcessing = 5,
  kIppJobStopped = 6,
  kIppJobCanceled = 7,
  kIppJobAborted = 8,
  kIppJobCompleted = 9,
};

std::string PrinterUri(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  return uri;
}

std::string JobUri(int id) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                   "/jobs/%d", id);
  return uri;
}

ipp_t* Request(ipp_op_t operation, const char* target, const std::string& uri) {
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, target, nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  return request;
}

SpoolJobState JobState(int ippState) {
  switch (ippState) {
    case kIppJobPending:
    case kIppJobHeld:
    case kIppJobStopped:
      return SpoolJobState::kWaiting;
    case kIppJobProcessing:
      return SpoolJobState::kPrinting;
    case kIppJobCanceled:
      return SpoolJobState::kCancelled;
    case kIppJobAborted:
      return SpoolJobState::kAborted;
    case kIppJobCompleted:
      return SpoolJobState::kCompleted;
    default:
      return SpoolJobState::kUnknown;
  }
}

PrinterStatus::State PrinterState(int ippState) {
  if (ippState == kIppPrinterIdle) return PrinterStatus::State::kIdle;
  if (ippState == kIppPrinterProcessing) return PrinterStatus::State::kPrinting;
  return PrinterStatus::State::kStopped;
}

}  // namespace

CupsSpoolerStatus::CupsSpoolerStatus(std::string server) : server_(std::move(server)) {}

CupsSpoolerStatus::~CupsSpoolerStatus() { Disconnect(); }

bool CupsSpoolerStatus::Connect() {
  if (http_ == nullptr) http_ = ConnectToScheduler(server_, kConnectTimeoutMs);
  return http_ != nullptr;
}

void CupsSpoolerStatus::Disconnect() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
}

ipp_t* CupsSpoolerStatus::Ask(ipp_t* request, int& status) {
  if (!Connect()) {
    ippDelete(request);
    status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    return nullptr;
  }
  ipp_t* response = cupsDoRequest(http_, request, "/");
  status = cupsLastError();  // this thread's, right after the call
  if (response == nullptr) Disconnect();
  return response;
}

PrinterStatus CupsSpoolerStatus::QueryPrinter(const std::string& name) {
  PrinterStatus printer;
  // Queue names never hold a "/": opening such a name for printing fails, instance part or not.
  if (name.empty() || name.find('/') != std::string::npos) {
    printer.presence = PrinterStatus::Presence::kMissing;
    return printer;
  }
  ipp_t* request = Request(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", PrinterUri(name));
  static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                kAttributes);
  int status = 0;
  ipp_t* response = Ask(request, status);
  if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    printer.presence = PrinterStatus::Presence::kMissing;
  } else if (response != nullptr && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (state != nullptr && accepting != nullptr) {
      printer.presence = PrinterStatus::Presence::kPresent;
      printer.state = PrinterState(ippGetInteger(state, 0));
      printer.acceptingJobs = ippGetBoolean(accepting, 0) != 0;
    }
  }
  ippDelete(response);
  return printer;
}

SpoolJobState CupsSpoolerStatus::QueryJob(int id) {
  ipp_t* request = Request(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", JobUri(id));
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "job-state");
  int status = 0;
  ipp_t* response = Ask(request, status);
  SpoolJobState job = SpoolJobState::kUnknown;
  if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    job = SpoolJobState::kGone;
  } else if (response != nullptr && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
      job = JobState(ippGetInteger(state, 0));
  }
  ippDelete(response);
  return job;
}

bool CupsSpoolerStatus::CancelJob(int id) {
  int status = 0;
  ippDelete(Ask(Request(IPP_OP_CANCEL_JOB, "job-uri", JobUri(id)), status));
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

}  // namespace quillaven
