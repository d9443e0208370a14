// LoopbackClient over POSIX sockets.
#include "loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace quillaven::testing {

LoopbackClient::LoopbackClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const timeval bound{10, 0};
  const int s = static_cast<int>(socket_);
  if (s < 0 || setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound) != 0 ||
      connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (s >= 0) close(s);
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
}

LoopbackClient::~LoopbackClient() { close(static_cast<int>(socket_)); }

void LoopbackClient::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        send(static_cast<int>(socket_), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("cannot send");
    sent += static_cast<std::size_t>(n);
  }
}

std::string LoopbackClient::ReadToEnd() {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = recv(static_cast<int>(socket_), buffer, sizeof buffer, 0)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace quillaven::testing
