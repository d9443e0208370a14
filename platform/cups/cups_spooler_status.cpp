// Questions about printers and jobs to the CUPS scheduler, each on a connection of its own.
#include "platform/cups/cups_spooler_status.h"

#include <cups/cups.h>

#include <utility>

#include "interfaces/print_service_bounds.h"
#include "platform/cups/cups_requests.h"

namespace quillaven {
namespace {

// Asks a CUPS scheduler about a queue or a job, or has it cancel a job, and translates IPP codes
// into the program's own states. Each public question builds its request and passes it to Ask,
// which begins a bounded connection, sends and closes again. Ask reports a failed connection or a
// timeout through status, so the callers judge status before they read attributes, and they delete
// the response themselves. Nothing but the connection object is kept from one question to the
// next.
SpoolJobState JobState(int ippState) {
  switch (ippState) {
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_STOPPED:
      return SpoolJobState::kWaiting;
    case IPP_JSTATE_PROCESSING:
      return SpoolJobState::kPrinting;
    case IPP_JSTATE_CANCELED:
      return SpoolJobState::kCancelled;
    case IPP_JSTATE_ABORTED:
      return SpoolJobState::kAborted;
    case IPP_JSTATE_COMPLETED:
      return SpoolJobState::kCompleted;
    default:
      return SpoolJobState::kUnknown;
  }
}

// Any value other than idle and processing, an unfamiliar one included, reads as stopped, so a
// queue is not shown as ready on a code this function does not know.
PrinterStatus::State PrinterState(int ippState) {
  if (ippState == IPP_PSTATE_IDLE) return PrinterStatus::State::kIdle;
  if (ippState == IPP_PSTATE_PROCESSING) return PrinterStatus::State::kPrinting;
  return PrinterStatus::State::kStopped;
}

}  // namespace

CupsSpoolerStatus::CupsSpoolerStatus(std::string server) : connection_(std::move(server)) {}

ipp_t* CupsSpoolerStatus::Ask(ipp_t* request, int& status) {
  if (!connection_.Begin(kQuestionBound)) {
    // The request was never sent, so nothing else will free it.
    ippDelete(request);
    status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    return nullptr;
  }
  ipp_t* response = DoRequest(connection_.Http(), request, status);
  // Replaces whatever code the library left when the wait was cut off. The response is still
  // returned as it is, so a caller must not take a non-null response for success.
  if (connection_.GaveUp()) status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  // A connection kept between questions could be one the scheduler has closed meanwhile, which
  // the library would connect again without a bound: each question has its own.
  connection_.Close();
  return response;
}

PrinterStatus CupsSpoolerStatus::QueryPrinter(const std::string& name) {
  PrinterStatus printer;
  // Queue names never hold a "/": opening such a name for printing fails, instance part or not.
  if (name.empty() || name.find('/') != std::string::npos) {
    printer.presence = PrinterStatus::Presence::kMissing;
    return printer;
  }
  static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs", nullptr};
  int status = 0;
  ipp_t* response = Ask(NewQueueRequest(name, kAttributes), status);
  // This must come before the status tests: Ask gives service unavailable both for a timeout and
  // for a connection that failed, and only GaveUp tells the timeout apart.
  if (connection_.GaveUp()) {
    printer.presence = PrinterStatus::Presence::kNoAnswer;
  } else if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    printer.presence = PrinterStatus::Presence::kMissing;
  } else if (response != nullptr && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // Both attributes are required. If either is missing, the printer keeps the presence it was
    // constructed with rather than being reported as present with half its state.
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
  ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", JobUri(id));
  static const char* const kAttributes[] = {"job-state", "job-state-reasons"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                kAttributes);
  int status = 0;
  ipp_t* response = Ask(request, status);
  SpoolJobState job = SpoolJobState::kUnknown;
  if (status == IPP_STATUS_ERROR_NOT_FOUND) {
    job = SpoolJobState::kGone;
  } else if (response != nullptr && status <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
      job = JobState(ippGetInteger(state, 0));
    // A job still waiting for the document its sender never ended (the scheduler keeps it so
    // until its multiple-operation time-out).
    ipp_attribute_t* reasons = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD);
    if (job == SpoolJobState::kWaiting && reasons != nullptr &&
        ippContainsString(reasons, "job-incoming"))
      job = SpoolJobState::kIncomplete;
  }
  ippDelete(response);
  return job;
}

bool CupsSpoolerStatus::CancelJob(int id) {
  int status = 0;
  // Only the status matters here. Ask sets it on each path, and ippDelete accepts the null that
  // comes back when there is no response.
  ippDelete(Ask(NewRequest(IPP_OP_CANCEL_JOB, "job-uri", JobUri(id)), status));
  // True means the scheduler accepted the request; an unknown job or a timeout gives false.
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

}  // namespace quillaven
