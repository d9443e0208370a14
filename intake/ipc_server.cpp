// IPCServer: accepts connections of this user only, gathers each one's bytes until the peer
// closes, and hands the whole text on unchanged.
#include "intake/ipc_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "intake/forward.h"
#include "jobs/job_ticket.h"
#include "logs/ulogs.h"
#include "platform/exception.h"
#include "platform/posix/file_owner.h"
#include "platform/posix/listen_socket.h"
#include "platform/string_list.h"

namespace quillaven {
namespace {

// As many waiting connections as the system allows: a burst of forwarding starts overflows a short
// queue, and the kernel then resets connections whose text their senders believe delivered.
inline constexpr int kBacklog = SOMAXCONN;

inline constexpr char kTooLongMessage[] = "Hand-off refused: text longer than 4096 bytes";
static_assert(kMaxHandOffText == 4096, "the refusal names the bound");
inline constexpr char kNotThisUsersMessage[] =
    "Hand-off refused: sender gone, and the ticket or its data file is not this user's: ";

// Whether text names a ticket of this user whose data file is this user's too. Nobody but the
// owner (or the superuser) makes files of that owner, so another user cannot get a job of theirs
// listed this way.
bool NamesTicketOfThisUser(const std::string& text) {
  if (!OwnedByThisUser(text)) return false;
  StringList lines;
  try {
    lines.LoadFromFile(text);
  } catch (const EFOpenError&) {
    return false;
  }
  return OwnedByThisUser(JobTicket(lines.Text()).File());
}

}  // namespace

IPCServer::IPCServer(QObject* parent, ClientRead onClientRead)
    : QObject(parent), onClientRead_(std::move(onClientRead)) {
  setObjectName("IPCServer");
  listener_ = OpenListeningSocket(kHandOffAddress, kHandOffPort, kBacklog);
  listenerNotifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
  connect(listenerNotifier_, &QSocketNotifier::activated, this, &IPCServer::AcceptWaiting);
}

IPCServer::~IPCServer() { Close(); }

void IPCServer::Close() {
  while (!connections_.empty()) Refuse(connections_.begin()->first);
  if (listener_ < 0) return;
  listenerNotifier_->setEnabled(false);
  CloseSocket(listener_);
  listener_ = -1;
}

void IPCServer::AcceptWaiting() {
  if (listener_ < 0) return;
  for (int fd; (fd = AcceptConnection(listener_)) >= 0;) Accept(fd);
}

// Any local user can reach the port: a connection of another user is closed unread.
void IPCServer::Accept(int fd) {
  const auto user = PeerUser(fd);
  if (user && *user != geteuid()) {
    CloseSocket(fd);
    ToLog(kLogChannel,
          "Hand-off refused: connection of user " + std::to_string(*user) + " closed unread");
    return;
  }
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connections_[fd] = {notifier, std::string(), user.has_value()};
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
    outcome = ReadWaiting(fd, connection.text, kMaxHandOffText);
  } catch (const ESocketError&) {
    Discard(fd);
    throw;
  }
  if (outcome == ReadOutcome::TooLong) {
    Refuse(fd);
    ToLog(kLogChannel, kTooLongMessage);
    return;
  }
  if (outcome != ReadOutcome::Closed) return;
  std::string text = std::move(connection.text);
  const bool senderKnown = connection.senderKnown;
  Discard(fd);
  TakeText(std::move(text), senderKnown);
}

void IPCServer::TakeText(std::string text, bool senderKnown) {
  if (text.empty()) return;
  if (!senderKnown && !NamesTicketOfThisUser(text)) {
    ToLog(kLogChannel, kNotThisUsersMessage + text);
    return;
  }
  onClientRead_(text);
}

void IPCServer::Forget(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  found->second.notifier->setEnabled(false);
  found->second.notifier->deleteLater();
  connections_.erase(found);
}

void IPCServer::Discard(int fd) {
  Forget(fd);
  CloseSocket(fd);
}

void IPCServer::Refuse(int fd) {
  Forget(fd);
  ResetSocket(fd);
}

}  // namespace quillaven
