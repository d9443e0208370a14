// Blocking connect, peer-owner check, full write and close for the forwarding instance.
#include "platform/posix/hand_off_client_posix.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "interfaces/exception.h"
#include "platform/posix/socket_owner.h"

namespace quillaven {

namespace {

// How long a forwarding start waits for the running instance to take its text.
inline constexpr int kListenerCloseMilliseconds = 30000;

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
  if (getpeername(fd_, reinterpret_cast<sockaddr*>(&theirs), &size) != 0) Fail(errno, "connect");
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

// Ends the writing, then holds this end until the listener has closed its own: while the socket is
// open the listener can still tell whose it is, and a listener that closes without reading resets
// the connection, which is reported as a failed send. A listener that reset the connection before
// the writing ended leaves nothing to shut down: that too is a failed send, never a delivery.
void PosixHandOffClient::Close() {
  if (fd_ < 0) return;
  if (shutdown(fd_, SHUT_WR) != 0) {
    const int shutdownError = errno;
    int pending = 0;
    socklen_t size = sizeof pending;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &size) != 0 || pending == 0)
      pending = shutdownError;
    Fail(pending, "send");
  }
  pollfd waiting{fd_, POLLIN, 0};
  char byte;
  ssize_t got = 1;
  int ready;
  while ((ready = poll(&waiting, 1, kListenerCloseMilliseconds)) > 0 &&
         (got = recv(fd_, &byte, 1, 0)) > 0) {
  }
  if (ready == 0) Fail(ETIMEDOUT, "send");
  if (ready < 0 || got < 0) Fail(errno, "send");
  close(fd_);
  fd_ = -1;
}

}  // namespace quillaven
