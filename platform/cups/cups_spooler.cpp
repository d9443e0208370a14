// The raw print sequence on CUPS: Create-Job, then one Send-Document streamed in blocks.
#include "platform/cups/cups_spooler.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/cups/cups_connect.h"
#include "platform/cups/cups_job_title.h"

namespace quillaven {
namespace {

inline constexpr int kConnectTimeoutMs = 30000;
inline constexpr char kNoPrinterName[] = "No printer name";
inline constexpr char kNoDocument[] = "No document is being sent";

const char* TitleOrNull(const std::string& title) {
  return title.empty() ? nullptr : title.c_str();
}

}  // namespace

CupsSpooler::CupsSpooler(std::string server, std::string charset)
    : server_(std::move(server)), converter_(std::move(charset)) {}

CupsSpooler::~CupsSpooler() { ClosePrinter(); }

bool CupsSpooler::Connect() {
  errno = 0;
  http_ = ConnectToScheduler(server_, kConnectTimeoutMs);
  if (http_ == nullptr) {
    lastError_ = errno != 0 ? std::strerror(errno) : "Unable to connect to the scheduler";
    return false;
  }
  return true;
}

void CupsSpooler::Disconnect() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
}

void CupsSpooler::RecordError() {
  const char* message = cupsLastErrorString();
  lastError_ = message != nullptr ? message : ippErrorString(cupsLastError());
}

bool CupsSpooler::OpenPrinter(const std::string& name) {
  ClosePrinter();
  // An empty name would make CUPS pick its default destination.
  if (name.empty()) {
    lastError_ = kNoPrinterName;
    return false;
  }
  if (!Connect()) return false;
  dest_ = cupsGetNamedDest(http_, name.c_str(), nullptr);
  if (dest_ == nullptr) {
    RecordError();
    Disconnect();
    return false;
  }
  return true;
}

bool CupsSpooler::StartDocument(const std::string& title) {
  if (dest_ == nullptr) return false;
  // IPP names are UTF-8; one CUPS would refuse becomes "Untitled", so it is made acceptable.
  title_ = CupsJobTitle(converter_.AnsiToUtf8(title));
  handedJobId_ = 0;
  jobId_ = cupsCreateJob(http_, dest_->name, TitleOrNull(title_), 0, nullptr);
  if (jobId_ == 0) {
    RecordError();
    return false;
  }
  return true;
}

bool CupsSpooler::StartPage() {
  if (jobId_ == 0) return false;
  const http_status_t status =
      cupsStartDocument(http_, dest_->name, jobId_, TitleOrNull(title_), CUPS_FORMAT_RAW, 1);
  documentOpen_ = status == HTTP_STATUS_CONTINUE;
  if (!documentOpen_) RecordError();
  return documentOpen_;
}

bool CupsSpooler::Write(const char* data, std::size_t size) {
  if (!documentOpen_) return false;
  if (cupsWriteRequestData(http_, data, size) != HTTP_STATUS_CONTINUE) {
    RecordError();
    documentOpen_ = false;
  }
  return documentOpen_;
}

void CupsSpooler::EndPage() {}

bool CupsSpooler::EndDocument() {
  if (!documentOpen_) {
    lastError_ = kNoDocument;
    return false;
  }
  documentOpen_ = false;
  if (cupsFinishDocument(http_, dest_->name) > IPP_STATUS_OK_EVENTS_COMPLETE) {
    RecordError();
    return false;
  }
  handedJobId_ = jobId_;
  jobId_ = 0;  // handed over for printing
  return true;
}

void CupsSpooler::CancelDocument() {
  documentOpen_ = false;
  if (jobId_ == 0 || dest_ == nullptr) return;
  // A fresh connection: the current one may be in the middle of the document's request, and
  // dropping it makes the scheduler discard the part it received.
  Disconnect();
  if (Connect() && cupsCancelJob2(http_, dest_->name, jobId_, 0) != IPP_STATUS_OK) RecordError();
  jobId_ = 0;
}

void CupsSpooler::ClosePrinter() {
  if (jobId_ != 0) CancelDocument();
  if (dest_ != nullptr) cupsFreeDests(1, dest_);
  dest_ = nullptr;
  Disconnect();
  title_.clear();
}

}  // namespace quillaven
