// HandOffListener: the running instance's side of the hand-off channel, whichever platform carries
// it: each connection of a sender proven to run as this user gathered until its sender closes,
// within the text bound and the time bound, handed on whole, and answered once it is listed or
// could not be; at most a bounded number held.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "base/delayed_post.h"
#include "interfaces/event_loop.h"
#include "interfaces/hand_off_sockets.h"

namespace quillaven {

// How long a connection may take to send its whole text and close its writing: a forwarding
// start does it at once, so only a sender that stalls is closed.
inline constexpr std::chrono::seconds kHandOffIdleBound{5};
// The most connections held open at once; beyond it the oldest are closed, so connections that
// never send cannot use up the descriptors a real hand-off needs.
inline constexpr std::size_t kMaxHeldHandOffs = 128;

// Told on the event loop's thread of each text handed over whole.
class HandOffReceiver {
 public:
  virtual ~HandOffReceiver() = default;
  // A sender closed its end of a connection that brought text, not empty; it is told the text was
  // taken when this returns, and why not when it raises.
  virtual void TextHandedOver(const std::string& text) = 0;
};

class HandOffListener : public HandOffSockets::Listener {
 public:
  // receiver is told of each connection's whole text once its sender has closed. A connection
  // whose text is not whole idleBound after it was taken is reset (logged); the look at it comes
  // through loop.
  HandOffListener(HandOffSockets& sockets, EventLoop& loop, HandOffReceiver& receiver,
                  std::chrono::milliseconds idleBound = kHandOffIdleBound);
  // Closes what is still open.
  ~HandOffListener() override;
  HandOffListener(const HandOffListener&) = delete;
  HandOffListener& operator=(const HandOffListener&) = delete;

  // The listening socket has connections waiting: each is held, or reset unread (logged) when
  // another user sent it or its sender did not prove it runs as this user. Beyond the bound on
  // held connections the oldest are reset, logged once until fewer are held again.
  void ConnectionsWaiting() override;
  // connection has data, or its sender has closed. Raises "Asynchronous socket error %d" for an
  // error the system holds for it, the read's ESocketError, or what the receiver raises (its
  // message with the ticket path in front when it does not name it); the connection is answered
  // and closed first.
  void ConnectionReady(int connection) override;
  // Stops listening for good: waiting and open connections are reset, so their senders learn that
  // nothing was taken.
  void Close();

 private:
  struct Connection {
    std::string text;
    std::uint64_t serial;                  // the order of taking, which names it in byAge_
    DelayedPost::Clock::time_point since;  // when it was taken
  };

  // Keeps a connection of this user until its text is whole, within the bounds.
  void Hold(int connection);
  // Resets the oldest connections beyond the bound.
  void KeepWithinBound();
  // Resets the connections held longer than the idle bound, and looks again when the next is due.
  void CloseIdle();
  // Asks for a look when the oldest held connection reaches the idle bound, unless one is due.
  void LookAgainForIdle();
  // Reads what waits on a connection about to be reset, taking a text that is whole; whether the
  // connection (serial) is still held after it.
  bool ReadLast(int connection, std::uint64_t serial);
  // Hands a whole text on and answers its sender.
  void TakeAndAnswer(int connection, const std::string& text);
  // Hands a whole, non-empty text on.
  void TakeText(const std::string& text);
  static std::string NamingTheJob(const std::string& message, const std::string& text);
  static std::string Refusal(const std::string& reason);
  // Writes answer to connection, then closes it in order.
  void Answer(int connection, const std::string& answer);
  // Forgets connection and closes it in order.
  void Discard(int connection);
  // Forgets connection and resets it.
  void Refuse(int connection);
  // Drops connection from the bookkeeping, leaving its socket as it is.
  void Forget(int connection);

  HandOffSockets& sockets_;
  HandOffReceiver& receiver_;
  std::chrono::milliseconds idleBound_;
  std::map<int, Connection> connections_;
  std::map<std::uint64_t, int> byAge_;  // the held connections, oldest first
  std::uint64_t taken_ = 0;
  bool crowded_ = false;  // the oldest were closed for the bound; logged until fewer are held
  bool idleLookDue_ = false;
  bool closed_ = false;
  Lifetime lifetime_;
  DelayedPost delayed_;  // last: its thread ends before the rest goes
};

}  // namespace quillaven
