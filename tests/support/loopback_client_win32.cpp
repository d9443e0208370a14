// LoopbackClient over Winsock, started for as long as the client lives.
#include "loopback_client.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

namespace quillaven::testing {
namespace {

inline constexpr DWORD kBoundMs = 10000;

SOCKET Socket(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

}  // namespace

LoopbackClient::LoopbackClient(std::uint16_t port) : socket_(0) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const DWORD bound = kBoundMs;
  if (s == INVALID_SOCKET ||
      setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&bound), sizeof bound) !=
          0 ||
      connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (s != INVALID_SOCKET) closesocket(s);
    WSACleanup();
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
  socket_ = static_cast<std::intptr_t>(s);
}

LoopbackClient::~LoopbackClient() {
  closesocket(Socket(socket_));
  WSACleanup();
}

void LoopbackClient::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const int n =
        send(Socket(socket_), bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) throw std::runtime_error("cannot send");
    sent += static_cast<std::size_t>(n);
  }
}

std::string LoopbackClient::ReadToEnd() {
  std::string text;
  char buffer[4096];
  int n;
  while ((n = recv(Socket(socket_), buffer, sizeof buffer, 0)) > 0) text.append(buffer, n);
  return text;
}

}  // namespace quillaven::testing
