// The raw print sequence on CUPS: Create-Job, then one Send-Document streamed in blocks.
#include "platform/cups/cups_spooler.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "interfaces/print_service_bounds.h"
#include "platform/cups/cups_job_title.h"
#include "platform/cups/cups_requests.h"

namespace quillaven {
namespace {

inline constexpr char kNoPrinterName[] = "No printer name";
inline constexpr char kNoSuchQueue[] = "No such queue";
inline constexpr char kNoDocument[] = "No document is being sent";
inline constexpr char kCannotConnect[] = "Unable to connect to the scheduler";
// How long a cancel handed over without an answer may take to connect.
inline constexpr std::chrono::milliseconds kHandOverBound{300};

const char* TitleOrNull(const std::string& title) {
  return title.empty() ? nullptr : title.c_str();
}

}  // namespace

CupsSpooler::CupsSpooler(std::string server, std::string charset)
    : connection_(std::move(server)), converter_(std::move(charset)) {}

CupsSpooler::~CupsSpooler() { ClosePrinter(); }

bool CupsSpooler::Check(bool succeeded) {
  if (succeeded && !connection_.GaveUp()) return true;
  if (connection_.GaveUp()) {
    lastError_ = kServiceDoesNotAnswer;
    lastFailure_ = SpoolerFailure::kNoAnswer;
    connection_.Close();
  } else if (connection_.Http() == nullptr) {
    lastError_ = errno != 0 ? std::strerror(errno) : kCannotConnect;
    lastFailure_ = SpoolerFailure::kUnreachable;
  } else {
    const char* message = cupsLastErrorString();
    lastError_ = message != nullptr ? message : ippErrorString(cupsLastError());
    // The library says so of a scheduler it could not reach again mid-call.
    lastFailure_ = cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                       ? SpoolerFailure::kUnreachable
                       : SpoolerFailure::kRefused;
  }
  return false;
}

bool CupsSpooler::OpenPrinter(const std::string& name) {
  ClosePrinter();
  // An empty name would make CUPS pick its default destination.
  if (name.empty()) {
    lastError_ = kNoPrinterName;
    lastFailure_ = SpoolerFailure::kRefused;
    return false;
  }
  if (name.find('/') != std::string::npos) {
    lastError_ = kNoSuchQueue;
    lastFailure_ = SpoolerFailure::kRefused;
    return false;
  }
  errno = 0;
  if (!Check(connection_.Begin(kQuestionBound))) return false;
  int status = 0;
  ippDelete(DoRequest(connection_.Http(), NewQueueRequest(name), status));
  if (!Check(status <= IPP_STATUS_OK_EVENTS_COMPLETE)) {
    connection_.Close();
    return false;
  }
  queue_ = name;
  return true;
}

// Create-Job is a request of our own on the bounded connection: the library's own call first
// looks the queue up on a connection of its own, whose waits have no bound we can set.
bool CupsSpooler::StartDocument(const std::string& title) {
  if (queue_.empty()) return false;
  // IPP names are UTF-8; one CUPS would refuse becomes "Untitled", so it is made acceptable.
  title_ = CupsJobTitle(converter_.AnsiToUtf8(title));
  handedJobId_ = 0;
  if (!Check(connection_.Begin(kSendStallBound))) return false;
  ipp_t* request = NewRequest(IPP_OP_CREATE_JOB, "printer-uri", PrinterUri(queue_));
  if (!title_.empty())
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title_.c_str());
  int status = 0;
  ipp_t* response = DoRequest(connection_.Http(), request, status);
  ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER);
  if (status <= IPP_STATUS_OK_EVENTS_COMPLETE && id != nullptr && !connection_.GaveUp())
    jobId_ = ippGetInteger(id, 0);
  ippDelete(response);
  return Check(jobId_ != 0);
}

bool CupsSpooler::StartPage() {
  if (jobId_ == 0 || !Check(connection_.Begin(kSendStallBound))) return false;
  const http_status_t status = cupsStartDocument(connection_.Http(), queue_.c_str(), jobId_,
                                                 TitleOrNull(title_), CUPS_FORMAT_RAW, 1);
  documentOpen_ = Check(status == HTTP_STATUS_CONTINUE);
  return documentOpen_;
}

bool CupsSpooler::Write(const char* data, std::size_t size) {
  if (!documentOpen_) return false;
  documentOpen_ =
      Check(connection_.Begin(kSendStallBound)) &&
      Check(cupsWriteRequestData(connection_.Http(), data, size) == HTTP_STATUS_CONTINUE);
  return documentOpen_;
}

void CupsSpooler::EndPage() {}

bool CupsSpooler::EndDocument() {
  if (!documentOpen_) {
    lastError_ = kNoDocument;
    lastFailure_ = SpoolerFailure::kRefused;
    return false;
  }
  documentOpen_ = false;
  if (!Check(connection_.Begin(kSendStallBound)) ||
      !Check(cupsFinishDocument(connection_.Http(), queue_.c_str()) <=
             IPP_STATUS_OK_EVENTS_COMPLETE))
    return false;
  handedJobId_ = jobId_;
  jobId_ = 0;  // handed over for printing
  return true;
}

void CupsSpooler::CancelDocument() {
  documentOpen_ = false;
  if (jobId_ == 0 || queue_.empty()) return;
  // A fresh connection: the current one may be in the middle of the document's request, and
  // dropping it makes the scheduler discard the part it received.
  connection_.Close();
  if (connection_.Begin(kQuestionBound)) {
    Check(cupsCancelJob2(connection_.Http(), queue_.c_str(), jobId_, 0) == IPP_STATUS_OK);
  } else {
    Check(false);
    // No time is left to wait for an answer (Cancel or the end cut the copy short), or the
    // scheduler does not answer: the request is handed over all the same, so the empty job goes
    // once the scheduler reads it, not to wait in the queue for the document that never comes.
    connection_.SendWithoutAnswer(NewRequest(IPP_OP_CANCEL_JOB, "job-uri", JobUri(jobId_)),
                                  kHandOverBound);
  }
  jobId_ = 0;
}

void CupsSpooler::ClosePrinter() {
  if (jobId_ != 0) CancelDocument();
  queue_.clear();
  connection_.Close();
  title_.clear();
}

}  // namespace quillaven
