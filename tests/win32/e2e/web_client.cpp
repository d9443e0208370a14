// A Windows program that talks to the endpoint for web pages over plain Winsock, as a program of
// the same user in the same session does: sends one HTTP/1.1 request and prints the answer's
// status on the first line, then its body. Every wait is bounded (20 s).
// Usage: web_client ADDRESS PORT METHOD PATH [--body FILE] [HEADER: VALUE]...
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

inline constexpr DWORD kBoundMs = 20000;

SOCKET Connect(const char* address, const char* port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (getaddrinfo(address, port, &hints, &found) != 0) return INVALID_SOCKET;
  SOCKET s = socket(found->ai_family, SOCK_STREAM, IPPROTO_TCP);
  if (s != INVALID_SOCKET) {
    const DWORD bound = kBoundMs;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&bound), sizeof bound);
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&bound), sizeof bound);
    if (connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
      closesocket(s);
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(found);
  return s;
}

bool SendAll(SOCKET s, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const int n = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  std::string body;
  std::string headers;
  bool hasHost = false;
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--body" && i + 1 < argc) {
      std::ifstream file(argv[++i], std::ios::binary);
      std::ostringstream text;
      text << file.rdbuf();
      body = text.str();
      continue;
    }
    if (_strnicmp(arg.c_str(), "Host:", 5) == 0) hasHost = true;
    headers += arg + "\r\n";
  }
  if (!hasHost) headers += "Host: 127.0.0.1:" + std::string(argv[2]) + "\r\n";
  const std::string request = std::string(argv[3]) + " " + argv[4] + " HTTP/1.1\r\n" + headers +
                              "Content-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n\r\n" + body;

  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
  const SOCKET s = Connect(argv[1], argv[2]);
  if (s == INVALID_SOCKET) {
    std::fprintf(stderr, "cannot connect to %s port %s\n", argv[1], argv[2]);
    return 1;
  }
  // The answer is read until the endpoint closes the connection, as it does for Connection: close.
  std::string answer;
  if (SendAll(s, request)) {
    char buffer[4096];
    int n;
    while ((n = recv(s, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, n);
  }
  closesocket(s);
  const auto space = answer.find(' ');
  const auto end = answer.find("\r\n\r\n");
  if (space == std::string::npos || end == std::string::npos) {
    std::fprintf(stderr, "no answer within %lu ms\n", kBoundMs);
    return 1;
  }
  std::printf("%s\n%s\n", answer.substr(space + 1, 3).c_str(), answer.substr(end + 4).c_str());
  std::fflush(stdout);
  return 0;
}
