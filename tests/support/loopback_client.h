// LoopbackClient: a plain blocking TCP client of 127.0.0.1 for the core's tests, over the
// platform's own sockets (loopback_client_posix.cpp, loopback_client_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace quillaven::testing {

class LoopbackClient {
 public:
  // Connects to 127.0.0.1:port; throws std::runtime_error when it cannot.
  explicit LoopbackClient(std::uint16_t port);
  ~LoopbackClient();
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  // Writes all of bytes; throws std::runtime_error when it cannot.
  void Send(const std::string& bytes);
  // What comes back until the other end closes the connection, or what came within 10 s.
  std::string ReadToEnd();

 private:
  std::intptr_t socket_;
};

}  // namespace quillaven::testing
