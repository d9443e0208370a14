// The sending end of the hand-off channel: a blocking TCP client.
#pragma once

#include <cstddef>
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
  // Ends the writing and returns what the listener writes back until it closes the connection (at
  // most limit bytes), then closes this end. Throws ESocketError ("send") when the listener resets
  // the connection, or does not close it within the client's bounded wait.
  virtual std::string ReadAnswer(std::size_t limit) = 0;
};

}  // namespace quillaven
