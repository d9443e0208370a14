// Blocking connect, peer-owner check, full write and close for the forwarding instance.
#include "platform/posix/hand_off_client_posix.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "interfaces/exception.h"
#include "platform/posix/socket_owner.h"

namespace quillaven {

namespace {

// How long a forwarding start waits for the running instance to take its text and answer.
inline constexpr std::chrono::milliseconds kListenerWait{30000};

}  // namespace

PosixHandOffClient::~PosixHandOffClient() { Drop(); }

void PosixHandOffClient::Fail(int code, const char* call) {
  Drop();
  throw SocketError(std::strerror(code), code, call);
}

void PosixHandOffClient::Drop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void PosixHandOffClient::Connect(const std::string& address, std::uint16_t port) {
  sockaddr_in listener{};
  listener.sin_family = AF_INET;
  listener.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &listener.sin_addr) != 1) Fail(EINVAL, "connect");
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) Fail(errno, "socket");
  int result;
  do {
    result = connect(fd_, reinterpret_cast<sockaddr*>(&listener), sizeof listener);
  } while (result != 0 && errno == EINTR);
  if (result != 0) Fail(errno, "connect");
  CheckListenerIsOurs();
}

// Any local user can listen on the port: the text goes only to a listener of our own user.
void PosixHandOffClient::CheckListenerIsOurs() {
  sockaddr_in ours{}, theirs{};
  socklen_t size = sizeof ours;
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&ours), &size) != 0) Fail(errno, "connect");
  size = sizeof theirs;
  // A listener that ended the connection before it could be named has refused us: another
  // user's instance does so at once.
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&theirs), &size) != 0)
    Fail(errno == ENOTCONN ? EACCES : errno, "connect");
  const auto owner = SocketOwner(theirs, ours);
  if (!owner || *owner != geteuid()) Fail(EACCES, "connect");
}

void PosixHandOffClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) Fail(errno, "send");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Ends the writing, then holds this end until the listener has answered and closed its own: while
// the socket is open the listener can still tell whose it is. A listener that reset the connection
// before the writing ended leaves nothing to shut down: a failed send, never a delivery.
std::string PosixHandOffClient::ReadAnswer(std::size_t limit) {
  if (fd_ < 0) Fail(ENOTCONN, "send");
  if (shutdown(fd_, SHUT_WR) != 0) {
    const int shutdownError = errno;
    int pending = 0;
    socklen_t size = sizeof pending;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &size) != 0 || pending == 0)
      pending = shutdownError;
    Fail(pending, "send");
  }
  std::string answer = ReadUntilClosed(limit);
  Drop();
  return answer;
}

// What the listener writes until it closes, within one bounded wait; what comes past limit is
// read and dropped, so the listener's close is still seen.
std::string PosixHandOffClient::ReadUntilClosed(std::size_t limit) {
  const auto deadline = std::chrono::steady_clock::now() + kListenerWait;
  std::string answer;
  char block[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd_, POLLIN, 0};
    const int ready = left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) Fail(ETIMEDOUT, "send");
    if (ready < 0) Fail(errno, "send");
    const ssize_t got = recv(fd_, block, sizeof block, 0);
    if (got == 0) return answer;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(errno, "send");
    answer.append(block, std::min(static_cast<std::size_t>(got), limit - answer.size()));
  }
}

}  // namespace quillaven
