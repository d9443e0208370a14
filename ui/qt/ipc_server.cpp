// IPCServer: the POSIX sockets of the hand-off channel, each watched by a socket notifier.
#include "ui/qt/ipc_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "intake/forward.h"
#include "platform/posix/listen_socket.h"

namespace quillaven {
namespace {

// As many waiting connections as the system allows: a burst of forwarding starts overflows a short
// queue, and the kernel then resets connections whose text their senders believe delivered.
inline constexpr int kBacklog = SOMAXCONN;

}  // namespace

IPCServer::IPCServer(QObject* parent, EventLoop& loop, HandOffReceiver& receiver)
    : QObject(parent), listener_(*this, loop, receiver) {
  setObjectName("IPCServer");
  socket_ = OpenListeningSocket(kHandOffAddress, kHandOffPort, kBacklog);
  socketNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read, this);
  connect(socketNotifier_, &QSocketNotifier::activated, this,
          [this] { listener_.ConnectionsWaiting(); });
}

IPCServer::~IPCServer() { listener_.Close(); }

int IPCServer::Accept() {
  const int connection = AcceptConnection(socket_);
  if (connection < 0) return -1;
  auto* notifier = new QSocketNotifier(connection, QSocketNotifier::Read, this);
  notifiers_[connection] = notifier;
  connect(notifier, &QSocketNotifier::activated, this,
          [this, connection] { listener_.ConnectionReady(connection); });
  return connection;
}

HandOffSockets::Sender IPCServer::SenderOf(int connection, std::string& who) {
  const auto user = PeerUser(connection);
  if (!user) return Sender::kGone;
  if (*user == geteuid()) return Sender::kThisUser;
  who = "user " + std::to_string(*user);
  return Sender::kOtherUser;
}

int IPCServer::PendingError(int connection) { return PendingSocketError(connection); }

// Once the sender has closed, the connection has nothing more to tell while its text is taken.
HandOffSockets::Read IPCServer::ReadWaiting(int connection, std::string& text, std::size_t limit) {
  switch (quillaven::ReadWaiting(connection, text, limit)) {
    case ReadOutcome::Closed:
      Quiet(connection);
      return Read::kClosed;
    case ReadOutcome::TooLong:
      return Read::kTooLong;
    default:
      return Read::kWaiting;
  }
}

void IPCServer::Quiet(int connection) {
  const auto found = notifiers_.find(connection);
  if (found != notifiers_.end()) found->second->setEnabled(false);
}

void IPCServer::Forget(int connection) {
  const auto found = notifiers_.find(connection);
  if (found == notifiers_.end()) return;
  found->second->setEnabled(false);
  found->second->deleteLater();
  notifiers_.erase(found);
}

void IPCServer::Answer(int connection, const std::string& answer) {
  WriteWithoutWaiting(connection, answer);
}

void IPCServer::Close(int connection) {
  Forget(connection);
  CloseSocket(connection);
}

void IPCServer::Reset(int connection) {
  Forget(connection);
  ResetSocket(connection);
}

void IPCServer::CloseListener() {
  if (socket_ < 0) return;
  socketNotifier_->setEnabled(false);
  CloseSocket(socket_);
  socket_ = -1;
}

}  // namespace quillaven
