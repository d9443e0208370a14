// IPCServer: accepts connections of this user only, gathers each one's bytes until the peer
// closes, and hands the whole text on unchanged.
#include "intake/ipc_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "intake/forward.h"
#include "logs/ulogs.h"
#include "platform/exception.h"
#include "platform/posix/listen_socket.h"

namespace quillaven {
namespace {

// As many waiting connections as the system allows: a burst of forwarding starts overflows a short
// queue, and the kernel then resets connections whose text their senders believe delivered.
inline constexpr int kBacklog = SOMAXCONN;

}  // namespace

IPCServer::IPCServer(QObject* parent, ClientRead onClientRead)
    : QObject(parent), onClientRead_(std::move(onClientRead)) {
  setObjectName("IPCServer");
  listener_ = OpenListeningSocket(kHandOffAddress, kHandOffPort, kBacklog);
  auto* notifier = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &IPCServer::AcceptWaiting);
}

IPCServer::~IPCServer() {
  for (auto& [fd, connection] : connections_) CloseSocket(fd);
  CloseSocket(listener_);
}

void IPCServer::AcceptWaiting() {
  for (int fd; (fd = AcceptConnection(listener_)) >= 0;) Accept(fd);
}

// Any local user can reach the port: a connection of another user, or of one the kernel can no
// longer name, is closed unread.
void IPCServer::Accept(int fd) {
  const auto user = PeerUser(fd);
  if (user != geteuid()) {
    CloseSocket(fd);
    ToLog(kLogChannel,
          "Hand-off refused: connection of " +
              (user ? "user " + std::to_string(*user) : std::string("an unknown user")) +
              " closed unread");
    return;
  }
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connections_[fd] = {notifier, std::string()};
  connect(notifier, &QSocketNotifier::activated, this, [this, fd] { ConnectionReady(fd); });
}

void IPCServer::ConnectionReady(int fd) {
  Connection& connection = connections_.at(fd);
  if (const int error = PendingSocketError(fd)) {
    Discard(fd);
    throw Exception("Asynchronous socket error " + std::to_string(error));
  }
  ReadOutcome outcome;
  try {
    outcome = ReadWaiting(fd, connection.text);
  } catch (const ESocketError&) {
    Discard(fd);
    throw;
  }
  if (outcome != ReadOutcome::Closed) return;
  const std::string text = std::move(connection.text);
  Discard(fd);
  if (!text.empty()) onClientRead_(text);
}

void IPCServer::Discard(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  found->second.notifier->setEnabled(false);
  found->second.notifier->deleteLater();
  CloseSocket(fd);
  connections_.erase(found);
}

}  // namespace quillaven
