// The listening end of the hand-off channel on Linux, for the core's HandOffListener: a
// non-blocking listener on the loopback address and the connections it accepts, whose descriptors
// the front end's event loop watches; the kernel names who holds each connection's other end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "interfaces/hand_off_channel.h"
#include "interfaces/hand_off_sockets.h"

namespace quillaven {

class PosixHandOffSockets : public HandOffSockets {
 public:
  // The watch of the sockets' descriptors by the event loop that serves them (the front end's
  // socket notifiers): it calls Notice on that loop's thread while a watched descriptor can be
  // read.
  class Watcher {
   public:
    virtual ~Watcher() = default;
    // descriptor (the listening socket or a connection) is watched from now on.
    virtual void Watch(int descriptor) = 0;
    // descriptor has nothing more to tell (its sender has closed): its notices are passed over
    // until it is unwatched.
    virtual void Quiet(int descriptor) = 0;
    // descriptor is about to be closed: it is watched no more.
    virtual void Unwatch(int descriptor) = 0;
  };

  // Listens on address:port at once, non-blocking; nothing is watched until Serve. Throws
  // ESocketError: "Can't create new socket", or the socket error text with "bind" or "listen".
  explicit PosixHandOffSockets(Watcher& watcher, const std::string& address = kHandOffAddress,
                               std::uint16_t port = kHandOffPort);
  // Closes the listening socket and every connection still open.
  ~PosixHandOffSockets() override;
  PosixHandOffSockets(const PosixHandOffSockets&) = delete;
  PosixHandOffSockets& operator=(const PosixHandOffSockets&) = delete;

  // From now on the listening socket is watched, and its notices go to listener.
  void Serve(Listener& listener);
  // A watched descriptor can be read: tells the listener (for the watcher only). Raises what the
  // listener raises.
  void Notice(int descriptor);

  int Accept() override;
  // This user's, another user's (who: "user 1001") or gone, as the kernel names the holder of the
  // connection's other end.
  Sender SenderOf(int connection, std::string& who) override;
  int PendingError(int connection) override;
  // Once the sender has closed, the connection is quieted: it has nothing more to tell while its
  // text is taken.
  Read ReadWaiting(int connection, std::string& text, std::size_t limit) override;
  void Answer(int connection, const std::string& answer) override;
  void Close(int connection) override;
  void Reset(int connection) override;
  void CloseListener() override;

 private:
  // Stops watching connection and forgets it, leaving its socket open.
  void Forget(int connection);

  Watcher& watcher_;
  Listener* listener_ = nullptr;
  int socket_ = -1;
  std::set<int> connections_;
};

}  // namespace quillaven
