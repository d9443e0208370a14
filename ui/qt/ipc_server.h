// IPCServer: the hand-off listener of the Qt front end: the core's HandOffListener over the POSIX
// layer's hand-off sockets, whose descriptors socket notifiers watch without blocking.
#pragma once

#include <QObject>
#include <map>
#include <string>

#include "intake/hand_off_listener.h"
#include "platform/posix/hand_off_sockets_posix.h"

class QSocketNotifier;

namespace quillaven {

class IPCServer : public QObject, private PosixHandOffSockets::Watcher {
  Q_OBJECT

 public:
  // Listens on 127.0.0.1:37051 at once; receiver is told of each connection's whole text once its
  // sender has closed, and its sender is answered once it returns or raises; the listener's later
  // looks go through loop. Throws ESocketError when the port cannot be opened.
  IPCServer(QObject* parent, EventLoop& loop, HandOffReceiver& receiver);
  ~IPCServer() override;

  // Stops listening for good: waiting and open connections are reset, so their senders learn that
  // nothing was taken.
  void Close() { listener_.Close(); }

 private:
  void Watch(int descriptor) override;
  void Quiet(int descriptor) override;
  void Unwatch(int descriptor) override;

  std::map<int, QSocketNotifier*> notifiers_;  // first: the sockets tell it to the end
  PosixHandOffSockets sockets_;
  HandOffListener listener_;  // last: it goes first, closing what is open
};

}  // namespace quillaven
