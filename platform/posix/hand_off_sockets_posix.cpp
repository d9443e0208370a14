// PosixHandOffSockets: the listening socket and its connections over plain sockets, the sender
// named by the kernel, and the reads and closes the listener asks for.
#include "platform/posix/hand_off_sockets_posix.h"

#include <sys/socket.h>
#include <unistd.h>

#include "platform/posix/listen_socket.h"

namespace quillaven {
namespace {

// As many waiting connections as the system allows: a burst of forwarding starts overflows a short
// queue, and the kernel then resets connections whose text their senders believe delivered.
inline constexpr int kBacklog = SOMAXCONN;

}  // namespace

PosixHandOffSockets::PosixHandOffSockets(Watcher& watcher, const std::string& address,
                                         std::uint16_t port)
    : watcher_(watcher), socket_(OpenListeningSocket(address, port, kBacklog)) {}

PosixHandOffSockets::~PosixHandOffSockets() {
  while (!connections_.empty()) Close(*connections_.begin());
  CloseListener();
}

void PosixHandOffSockets::Serve(Listener& listener) {
  listener_ = &listener;
  if (socket_ >= 0) watcher_.Watch(socket_);
}

void PosixHandOffSockets::Notice(int descriptor) {
  if (listener_ == nullptr) return;
  if (descriptor == socket_)
    listener_->ConnectionsWaiting();
  else if (connections_.count(descriptor) != 0)
    listener_->ConnectionReady(descriptor);
}

int PosixHandOffSockets::Accept() {
  if (socket_ < 0) return -1;
  const int connection = AcceptConnection(socket_);
  if (connection < 0) return -1;
  connections_.insert(connection);
  watcher_.Watch(connection);
  return connection;
}

HandOffSockets::Sender PosixHandOffSockets::SenderOf(int connection, std::string& who) {
  const auto user = PeerUser(connection);
  if (!user) return Sender::kGone;
  if (*user == geteuid()) return Sender::kThisUser;
  who = "user " + std::to_string(*user);
  return Sender::kOtherUser;
}

int PosixHandOffSockets::PendingError(int connection) { return PendingSocketError(connection); }

HandOffSockets::Read PosixHandOffSockets::ReadWaiting(int connection, std::string& text,
                                                      std::size_t limit) {
  switch (quillaven::ReadWaiting(connection, text, limit)) {
    case ReadOutcome::Closed:
      watcher_.Quiet(connection);
      return Read::kClosed;
    case ReadOutcome::TooLong:
      return Read::kTooLong;
    default:
      return Read::kWaiting;
  }
}

void PosixHandOffSockets::Answer(int connection, const std::string& answer) {
  WriteWithoutWaiting(connection, answer);
}

void PosixHandOffSockets::Forget(int connection) {
  if (connections_.erase(connection) != 0) watcher_.Unwatch(connection);
}

void PosixHandOffSockets::Close(int connection) {
  Forget(connection);
  CloseSocket(connection);
}

void PosixHandOffSockets::Reset(int connection) {
  Forget(connection);
  ResetSocket(connection);
}

void PosixHandOffSockets::CloseListener() {
  if (socket_ < 0) return;
  if (listener_ != nullptr) watcher_.Unwatch(socket_);
  CloseSocket(socket_);
  socket_ = -1;
}

}  // namespace quillaven
