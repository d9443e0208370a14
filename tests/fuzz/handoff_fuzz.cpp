// Any bytes as the arguments of a forwarding start (split at NUL bytes): the text the forwarding
// side sends over a real loopback connection arrives at the listening side's reader whole and
// unchanged, from a peer the kernel names as this user, and nothing crashes. A text longer than
// the hand-off bound is refused before anything is sent.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "app/forwarding_start.h"
#include "interfaces/exception.h"
#include "platform/posix/hand_off_client_posix.h"
#include "platform/posix/listen_socket.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The real client, sent to this target's own listener instead of the fixed port.
class RedirectedClient : public quillaven::HandOffClient {
 public:
  explicit RedirectedClient(std::uint16_t port) : port_(port) {}
  void Connect(const std::string& address, std::uint16_t) override {
    real_.Connect(address, port_);
  }
  void Send(std::string_view bytes) override { real_.Send(bytes); }
  std::string ReadAnswer(std::size_t limit) override { return real_.ReadAnswer(limit); }

 private:
  std::uint16_t port_;
  quillaven::PosixHandOffClient real_;
};

struct Listener {
  int fd;
  std::uint16_t port;
};

const Listener& OwnListener() {
  static const Listener listener = [] {
    const int fd = quillaven::OpenListeningSocket(quillaven::kHandOffAddress, 0, SOMAXCONN);
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    return Listener{fd, ntohs(bound.sin_port)};
  }();
  return listener;
}

void WaitReadable(int fd) {
  pollfd waiting{fd, POLLIN, 0};
  while (poll(&waiting, 1, -1) < 0) {
  }
}

// What the running instance does with one connection: check its owner, gather until the peer
// closes, answer that it took the text, close.
std::string Receive(int listener) {
  int connection;
  while ((connection = quillaven::AcceptConnection(listener)) < 0) WaitReadable(listener);
  Check(quillaven::PeerUser(connection) == geteuid());
  std::string text;
  while (quillaven::ReadWaiting(connection, text, quillaven::kMaxHandOffText) !=
         quillaven::ReadOutcome::Closed)
    WaitReadable(connection);
  quillaven::WriteWithoutWaiting(connection, quillaven::kHandOffTaken);
  quillaven::CloseSocket(connection);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  for (std::size_t start = 0;;) {
    const std::size_t end = bytes.find('\0', start);
    arguments.push_back(bytes.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  const std::string text = quillaven::JoinArguments(arguments);
  // Joined by one blank each: the bytes with every NUL turned into a blank.
  std::string expected = bytes;
  for (char& c : expected)
    if (c == '\0') c = ' ';
  Check(text == expected);

  // A text the running instance would refuse is not sent at all.
  if (text.size() > quillaven::kMaxHandOffText) {
    RedirectedClient client(OwnListener().port);
    bool refused = false;
    try {
      quillaven::ForwardToRunningInstance(client, text);
    } catch (const quillaven::ESocketError&) {
      refused = true;
    }
    Check(refused);
    return 0;
  }
  const Listener& listener = OwnListener();
  std::exception_ptr failure;
  std::thread sender([&] {
    try {
      RedirectedClient client(listener.port);
      quillaven::ForwardToRunningInstance(client, text);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  const std::string received = Receive(listener.fd);
  sender.join();
  Check(!failure);
  Check(received == text);
  return 0;
}
