// The listening end of the hand-off channel on Windows, for the core's HandOffListener: a
// non-blocking Winsock listener whose readiness reaches the thread's message loop as window
// messages (WSAAsyncSelect), through a message-only window of its own. A sender proves that it
// runs as this user with the pass beside its connection (hand_off_pass.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "interfaces/hand_off_channel.h"
#include "interfaces/hand_off_sockets.h"
#include "platform/win32/winsock_session.h"

namespace quillaven {

class Win32HandOffSockets : public HandOffSockets {
 public:
  // What a listener raises while a notice is handled: the standard exception box's business.
  using Failure = std::function<void(std::exception_ptr error)>;

  // Listens on address:port at once, non-blocking; what the listener given to Serve raises goes
  // to onFailure. Throws ESocketError: "Can't create new socket", or the socket error text with
  // "bind" or "listen".
  explicit Win32HandOffSockets(Failure onFailure, const std::string& address = kHandOffAddress,
                               std::uint16_t port = kHandOffPort);
  // Closes the listening socket and every connection still open.
  ~Win32HandOffSockets() override;
  Win32HandOffSockets(const Win32HandOffSockets&) = delete;
  Win32HandOffSockets& operator=(const Win32HandOffSockets&) = delete;

  // From now on the notices go to listener, on this thread, from its message loop.
  void Serve(Listener& listener) { listener_ = &listener; }

  // The window's message handler (for the window procedure only).
  void Notice(std::uintptr_t socket, long event, int error);

  int Accept() override;
  // This user's when the connection carries this user's pass; otherwise unproven: Windows names
  // no owner of a connection's other end.
  Sender SenderOf(int connection, std::string& who) override;
  // The error the last notice of connection carried.
  int PendingError(int connection) override;
  Read ReadWaiting(int connection, std::string& text, std::size_t limit) override;
  void Answer(int connection, const std::string& answer) override;
  void Close(int connection) override;
  void Reset(int connection) override;
  void CloseListener() override;

 private:
  struct Connection {
    std::uint16_t port;  // the sender's, which names its pass
    int error;           // the last notice's
  };

  void OpenWindow();
  void Listen(const std::string& address, std::uint16_t port);
  // Forgets connection and closes its socket.
  void Forget(int connection);

  WinsockSession winsock_;
  Failure onFailure_;
  Listener* listener_ = nullptr;
  void* window_ = nullptr;
  std::uintptr_t socket_;
  std::map<int, Connection> connections_;
};

}  // namespace quillaven
