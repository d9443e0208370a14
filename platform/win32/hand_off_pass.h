// The proof, beside a hand-off connection, that both of its ends run as the same user. Windows
// names no owner for a loopback connection's other end, so the sender makes one: an event named
// after the local port its connection comes from, owned by the sender's user and open to that
// user alone. The listener takes a connection only when it can open the event of the connection's
// port and finds it owned by its own user, and then signals it; the sender writes only after that
// signal, which no process of another user can give.
#pragma once

#include <cstdint>
#include <string>

namespace quillaven {

// The event's name for a connection from port: "QUILLAVEN-HANDOFF-<port>", in the session's
// namespace like the instance mutex.
std::string HandOffPassName(std::uint16_t port);

// The sender's pass, held while its connection lives.
class HandOffPass {
 public:
  // Makes the pass for a connection from local port; Made() is false when it cannot be made, or
  // when another holds an event of that name.
  explicit HandOffPass(std::uint16_t port);
  ~HandOffPass();
  HandOffPass(const HandOffPass&) = delete;
  HandOffPass& operator=(const HandOffPass&) = delete;

  bool Made() const { return event_ != nullptr; }
  // The event, signalled once the listener has taken the connection.
  void* Event() const { return event_; }

 private:
  void* event_ = nullptr;
};

// The listener's side: true when the connection from port carries a pass of this process's
// user, which is then signalled; false when there is none or it is another user's.
bool GrantHandOffPass(std::uint16_t port);

}  // namespace quillaven
