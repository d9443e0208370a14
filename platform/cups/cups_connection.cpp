// A bounded connection to the CUPS scheduler: httpSetTimeout's callback decides, at each pause
// in the scheduler's answer, whether to wait on.
#include "platform/cups/cups_connection.h"

#include <cups/cups.h>

#include <utility>

#include "interfaces/print_service_bounds.h"

namespace quillaven {
namespace {

// The CUPS library waits up to this long for a request's first answer ("100 Continue") without
// asking whether to go on, so a call needs at least this much of its time.
inline constexpr std::chrono::milliseconds kUninterruptibleWait{1000};

}  // namespace

CupsConnection::CupsConnection(std::string server) : server_(std::move(server)) {}

CupsConnection::~CupsConnection() { Close(); }

bool CupsConnection::Begin(std::chrono::milliseconds bound) {
  gaveUp_ = false;
  deadline_ = cutoff_.DeadlineFor(bound);
  if (deadline_ - Clock::now() < kUninterruptibleWait) {
    gaveUp_ = true;
    return false;
  }
  return Connect();
}

// The library's first connection makes the process ignore SIGPIPE, so a scheduler that goes
// away mid-request is a failed call, not the end of the program.
bool CupsConnection::Connect() {
  if (http_ != nullptr) return true;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  http_ = httpConnect2(server_.empty() ? cupsServer() : server_.c_str(), ippPort(), nullptr,
                       AF_UNSPEC, cupsEncryption(), 1, static_cast<int>(left.count()), nullptr);
  if (http_ == nullptr) {
    gaveUp_ = Clock::now() >= deadline_;
    return false;
  }
  const double interval = std::chrono::duration<double>(kBoundCheckInterval).count();
  httpSetTimeout(http_, interval, &CupsConnection::KeepWaiting, this);
  return true;
}

void CupsConnection::Close() {
  if (http_ != nullptr) httpClose(http_);
  http_ = nullptr;
}

int CupsConnection::KeepWaiting(_http_s*, void* connection) {
  auto& self = *static_cast<CupsConnection*>(connection);
  if (Clock::now() < self.deadline_ && !self.cutoff_.Passed()) return 1;
  self.gaveUp_ = true;
  return 0;
}

}  // namespace quillaven
