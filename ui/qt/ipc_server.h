// IPCServer: the hand-off listener of the Qt front end: the listening socket and its connections,
// watched by the event loop without blocking, for the core's HandOffListener.
#pragma once

#include <QObject>
#include <map>
#include <string>

#include "intake/hand_off_listener.h"
#include "interfaces/hand_off_sockets.h"

class QSocketNotifier;

namespace quillaven {

class IPCServer : public QObject, private HandOffSockets {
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
  int Accept() override;
  Sender SenderOf(int connection, std::string& who) override;
  int PendingError(int connection) override;
  Read ReadWaiting(int connection, std::string& text, std::size_t limit) override;
  void Answer(int connection, const std::string& answer) override;
  void Close(int connection) override;
  void Reset(int connection) override;
  void CloseListener() override;
  // Stops watching connection.
  void Forget(int connection);
  // Passes over connection's notices until it is closed.
  void Quiet(int connection);

  int socket_ = -1;
  QSocketNotifier* socketNotifier_ = nullptr;
  std::map<int, QSocketNotifier*> notifiers_;
  HandOffListener listener_;  // last: it goes first, closing what is open
};

}  // namespace quillaven
