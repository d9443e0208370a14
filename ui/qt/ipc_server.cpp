// IPCServer: a socket notifier for each descriptor the hand-off sockets watch, telling them when
// it can be read.
#include "ui/qt/ipc_server.h"

#include <QSocketNotifier>

namespace quillaven {

IPCServer::IPCServer(QObject* parent, EventLoop& loop, HandOffReceiver& receiver)
    : QObject(parent), sockets_(*this), listener_(sockets_, loop, receiver) {
  setObjectName("IPCServer");
  sockets_.Serve(listener_);
}

// Closing in the destructor body lets the listener call back into this object while its sockets,
// notifiers and map still exist.
IPCServer::~IPCServer() { listener_.Close(); }

void IPCServer::Watch(int descriptor) {
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
  notifiers_[descriptor] = notifier;
  connect(notifier, &QSocketNotifier::activated, this,
          [this, descriptor] { sockets_.Notice(descriptor); });
}

void IPCServer::Quiet(int descriptor) {
  const auto found = notifiers_.find(descriptor);
  if (found != notifiers_.end()) found->second->setEnabled(false);
}

// The notifier may be the one whose notice is being handled: it goes once that has ended.
void IPCServer::Unwatch(int descriptor) {
  const auto found = notifiers_.find(descriptor);
  if (found == notifiers_.end()) return;
  found->second->setEnabled(false);
  found->second->deleteLater();
  notifiers_.erase(found);
}

}  // namespace quillaven
