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

 private:
  struct Connection {
    QSocketNotifier* notifier;
    std::string text;
  };

  void AcceptWaiting();
  void Accept(int fd);
  void ConnectionReady(int fd);
  void Discard(int fd);

  int listener_ = -1;
  ClientRead onClientRead_;
  std::map<int, Connection> connections_;
};

}  // namespace quillaven
