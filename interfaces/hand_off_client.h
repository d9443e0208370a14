// The sending end of the hand-off channel: a blocking TCP client.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillaven {

class HandOffClient {
 public:
  virtual ~HandOffClient() = default;
  // Connects to a listener of this user at address:port; throws ESocketError ("connect").
  virtual void Connect(const std::string& address, std::uint16_t port) = 0;
  // Writes all of bytes; throws ESocketError ("send").
  virtual void Send(std::string_view bytes) = 0;
  // Orderly close, not waiting for the peer.
  virtual void Close() = 0;
};

}  // namespace quillaven
