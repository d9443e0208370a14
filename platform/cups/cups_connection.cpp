// A bounded connection to the CUPS scheduler: httpSetTimeout's callback decides, at each pause
// in the scheduler's answer, whether to wait on.
#include "platform/cups/cups_connection.h"

#include <cups/cups.h>
#include <strings.h>
#include <sys/socket.h>

#include <string>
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
  if (http_ != nullptr && !Reusable()) Close();
  return Connect();
}

// Between requests, a connection the scheduler has closed, or said it will close, would be
// connected again by the library with a wait of its own (30 s): it is dropped here instead, and
// connected again within the call's bound.
bool CupsConnection::Reusable() const {
  if (httpGetState(http_) != HTTP_STATE_WAITING) return true;  // in the middle of a request
  if (strcasecmp(httpGetField(http_, HTTP_FIELD_CONNECTION), "close") == 0) return false;
  char byte = 0;
  return recv(httpGetFd(http_), &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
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

// The request's bytes are written in one go into the socket's buffer, which takes a small request
// at once; the connection is then closed, and the scheduler reads the request when it can.
bool CupsConnection::SendWithoutAnswer(ipp_t* request, std::chrono::milliseconds bound) {
  std::string body;
  ippSetState(request, IPP_STATE_IDLE);
  ipp_state_t state;
  do {
    state = ippWriteIO(
        &body,
        [](void* sink, ipp_uchar_t* bytes, std::size_t size) -> ssize_t {
          static_cast<std::string*>(sink)->append(reinterpret_cast<char*>(bytes), size);
          return static_cast<ssize_t>(size);
        },
        1, nullptr, request);
  } while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR);
  ippDelete(request);
  // An encrypted link would first wait on its handshake.
  if (state == IPP_STATE_ERROR || cupsEncryption() == HTTP_ENCRYPTION_ALWAYS) return false;
  http_t* http =
      httpConnect2(server_.empty() ? cupsServer() : server_.c_str(), ippPort(), nullptr, AF_UNSPEC,
                   HTTP_ENCRYPTION_NEVER, 1, static_cast<int>(bound.count()), nullptr);
  if (http == nullptr) return false;
  char host[256];
  httpGetHostname(http, host, sizeof host);
  const std::string message = "POST / HTTP/1.1\r\nHost: " + std::string(host) +
                              "\r\n"
                              "Content-Type: application/ipp\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  const ssize_t sent =
      send(httpGetFd(http), message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  httpClose(http);
  return sent == static_cast<ssize_t>(message.size());
}

int CupsConnection::KeepWaiting(_http_s*, void* connection) {
  auto& self = *static_cast<CupsConnection*>(connection);
  if (Clock::now() < self.deadline_ && !self.cutoff_.Passed()) return 1;
  self.gaveUp_ = true;
  return 0;
}

}  // namespace quillaven
