// HandOffListener: the running instance's side of the hand-off channel, whichever platform carries
// it: each connection of this user gathered until its sender closes, within the text bound, handed
// on whole, and answered once it is listed or could not be.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "interfaces/hand_off_sockets.h"

namespace quillaven {

class HandOffListener : public HandOffSockets::Listener {
 public:
  using ClientRead = std::function<void(const std::string& text)>;

  // onClientRead receives each connection's whole text once its sender has closed; the sender is
  // told the text was taken when it returns, and why not when it raises.
  HandOffListener(HandOffSockets& sockets, ClientRead onClientRead);
  // Closes what is still open.
  ~HandOffListener() override;
  HandOffListener(const HandOffListener&) = delete;
  HandOffListener& operator=(const HandOffListener&) = delete;

  // The listening socket has connections waiting: each is taken, or closed unread (logged) when
  // another user sent it or its sender did not prove it runs as this user.
  void ConnectionsWaiting() override;
  // connection has data, or its sender has closed. Raises "Asynchronous socket error %d" for an
  // error the system holds for it, the read's ESocketError, or what onClientRead raises (its
  // message with the ticket path in front when it does not name it); the connection is answered
  // and closed first.
  void ConnectionReady(int connection) override;
  // Stops listening for good: waiting and open connections are reset, so their senders learn that
  // nothing was taken.
  void Close();

 private:
  struct Connection {
    std::string text;
    // The system named this user as the sender. One that closed before it was taken cannot be
    // named any more; its text is taken only when it names a ticket of this user.
    bool senderKnown;
  };

  void TakeAndAnswer(int connection, const std::string& text, bool senderKnown);
  std::string TakeText(const std::string& text, bool senderKnown);
  static std::string NamingTheJob(const std::string& message, const std::string& text);
  static std::string Refusal(const std::string& reason);
  // Writes answer to connection, then closes it in order.
  void Answer(int connection, const std::string& answer);
  bool NamesTicketOfThisUser(const std::string& text);
  // Forgets connection and closes it in order.
  void Discard(int connection);
  // Forgets connection and resets it.
  void Refuse(int connection);

  HandOffSockets& sockets_;
  ClientRead onClientRead_;
  std::map<int, Connection> connections_;
  bool closed_ = false;
};

}  // namespace quillaven
