// ConnectionOwners: who holds the other end of a loopback TCP connection, as the platform names
// it; the endpoint for web pages serves only the user this program runs as.
#pragma once

#include <cstdint>
#include <string>

namespace quillaven {

class ConnectionOwners {
 public:
  enum class Owner : std::uint8_t {
    kThisUser,   // the process at the other end runs as this program's user
    kOtherUser,  // as another user
    kUnknown,    // the system names no owner: the sender has gone, or the system does not tell
  };
  // The two ends of one connection, addresses as text ("127.0.0.1", "::1").
  struct Ends {
    std::string clientAddress;
    std::uint16_t clientPort = 0;
    std::string serverAddress;
    std::uint16_t serverPort = 0;
  };

  virtual ~ConnectionOwners() = default;
  // Who holds the client's end of ends; for another user, who (as the log names them: "user
  // 1001"). Safe from any thread; kUnknown when the system cannot be asked.
  virtual Owner OwnerOf(const Ends& ends, std::string& who) const = 0;
};

}  // namespace quillaven
