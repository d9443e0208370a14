// The listening end of the hand-off channel as the platform gives it: the listening socket, the
// connections it accepts, who sent them, and whose a file is; and the notices by which the
// platform's event loop tells the listener that there is work.
#pragma once

#include <cstddef>
#include <string>

namespace quillaven {

class HandOffSockets {
 public:
  enum class Sender {
    kThisUser,   // the connecting end belongs to the user this program runs as
    kOtherUser,  // to another user
    // Cannot be asked any more: the sender closed before the connection was taken, so it may
    // have been anyone's.
    kGone,
    // The platform names no owner of a connection's other end, and the sender did not prove
    // that it runs as this user. A platform that answers so cannot tell a gone sender apart.
    kUnproven,
  };
  enum class Read {
    kWaiting,  // all that waited was read; the sender has not closed yet
    kClosed,   // the sender closed: the text is whole
    kTooLong,  // more than the limit came; the rest is left unread
  };

  // What the platform's notices tell, on the thread of the event loop that serves the sockets.
  class Listener {
   public:
    virtual ~Listener() = default;
    // The listening socket has connections waiting.
    virtual void ConnectionsWaiting() = 0;
    // connection has data, or its sender has closed.
    virtual void ConnectionReady(int connection) = 0;
  };

  virtual ~HandOffSockets() = default;
  // The next connection waiting to be taken, or -1 when none waits. Its notices reach the
  // listener from now on, until it is closed.
  virtual int Accept() = 0;
  // Who sent connection; for another user, who (as the log names them: "user 1001").
  virtual Sender SenderOf(int connection, std::string& who) = 0;
  // The error the system holds for connection (a reset by the sender, say); 0 when none.
  virtual int PendingError(int connection) = 0;
  // Appends what waits on connection to text, at most limit bytes in all. Throws ESocketError
  // ("recv") when reading fails.
  virtual Read ReadWaiting(int connection, std::string& text, std::size_t limit) = 0;
  // Writes answer (a few bytes) to connection without waiting. A sender that reads nothing may have
  // gone: what cannot be written at once is dropped, and nothing is raised.
  virtual void Answer(int connection, const std::string& answer) = 0;
  // Closes connection in order.
  virtual void Close(int connection) = 0;
  // Closes connection abortively, so a sender waiting for the close learns nothing was taken.
  virtual void Reset(int connection) = 0;
  // Stops listening for good.
  virtual void CloseListener() = 0;
};

}  // namespace quillaven
