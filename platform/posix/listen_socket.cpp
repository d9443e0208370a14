// Non-blocking listening and reading with plain sockets, so every failure carries its errno.
#include "platform/posix/listen_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "interfaces/exception.h"
#include "platform/posix/socket_owner.h"

namespace quillaven {
namespace {

// Saves errno before close, which may overwrite it. Passing -1 for fd throws without closing
// anything, leaving the descriptor with the caller.
[[noreturn]] void Fail(int fd, const char* call) {
  const int code = errno;
  if (fd >= 0) close(fd);
  throw SocketError(std::strerror(code), code, call);
}

}  // namespace

int OpenListeningSocket(const std::string& address, std::uint16_t port, int backlog) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw ESocketError("Can't create new socket");
  const int on = 1;
  // Lets bind succeed while connections of an earlier listener on this port linger in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &local.sin_addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) Fail(fd, "bind");
  if (listen(fd, backlog) != 0) Fail(fd, "listen");
  return fd;
}

int AcceptConnection(int listener) {
  int fd;
  do {
    // An accepted socket does not inherit the listener's non-blocking mode on Linux, so both flags
    // are asked for again.
    fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

std::optional<uid_t> PeerUser(int connection) {
  sockaddr_in ours{}, theirs{};
  socklen_t size = sizeof ours;
  if (getsockname(connection, reinterpret_cast<sockaddr*>(&ours), &size) != 0) return {};
  size = sizeof theirs;
  if (getpeername(connection, reinterpret_cast<sockaddr*>(&theirs), &size) != 0) return {};
  return HolderOfSocket(theirs, ours);
}

// Reading SO_ERROR also clears it, so a second call does not report the same error again.
int PendingSocketError(int connection) {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
  return error;
}

ReadOutcome ReadWaiting(int connection, std::string& text, std::size_t limit) {
  char block[65536];
  for (;;) {
    if (text.size() > limit) return ReadOutcome::TooLong;
    // One byte past limit may be read, to tell a full text from an overlong one. With limit 10 and
    // 8 bytes held, room is 3; at 11 bytes the next pass returns TooLong. Room is never 0, so a
    // recv of 0 means the peer closed.
    const std::size_t room = std::min(sizeof block, limit + 1 - text.size());
    const ssize_t got = recv(connection, block, room, 0);
    if (got > 0) {
      text.append(block, static_cast<std::size_t>(got));
    } else if (got == 0) {
      return ReadOutcome::Closed;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return ReadOutcome::Drained;
    } else if (errno != EINTR) {
      Fail(-1, "recv");
    }
  }
}

// MSG_NOSIGNAL: a peer that closed without reading must not end the program with SIGPIPE.
void WriteWithoutWaiting(int connection, const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t sent = send(connection, bytes.data() + written, bytes.size() - written,
                              MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    written += static_cast<std::size_t>(sent);
  }
}

void CloseSocket(int fd) {
  if (fd >= 0) close(fd);
}

void ResetSocket(int fd) {
  if (fd < 0) return;
  // Lingering for zero seconds makes close send a reset instead of the normal FIN.
  const linger abort{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd);
}

}  // namespace quillaven
