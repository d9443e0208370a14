// IPCServer: the hand-off listener, serviced by the event loop without blocking.
#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>

class QSocketNotifier;

namespace quillaven {

class IPCServer : public QObject {
  Q_OBJECT

 public:
  using ClientRead = std::function<void(const std::string& text)>;

  // Listens on 127.0.0.1:37051 at once; onClientRead receives each connection's whole text once
  // its peer has closed. Throws ESocketError when the port cannot be opened.
  IPCServer(QObject* parent, ClientRead onClientRead);
  ~IPCServer() override;

  // Stops listening for good: waiting and open connections are reset, so their senders learn that
  // nothing was taken.
  void Close();

 private:
  struct Connection {
    QSocketNotifier* notifier;
    std::string text;
    // The kernel named this user as the sender. A sender that closed before it was accepted
    // cannot be named any more; its text is taken only when it names a ticket of this user.
    bool senderKnown;
  };

  void AcceptWaiting();
  void Accept(int fd);
  void ConnectionReady(int fd);
  void TakeText(std::string text, bool senderKnown);
  // Stops watching fd and forgets it.
  void Forget(int fd);
  // Forgets fd and closes it in order.
  void Discard(int fd);
  // Forgets fd and resets it: a sender waiting for the close learns that nothing was taken.
  void Refuse(int fd);

  int listener_ = -1;
  QSocketNotifier* listenerNotifier_ = nullptr;
  ClientRead onClientRead_;
  std::map<int, Connection> connections_;
};

}  // namespace quillaven
