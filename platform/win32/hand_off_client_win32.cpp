// The forwarding instance's connection: bind, pass, connect, wait for the pass, write, answer.
#include "platform/win32/hand_off_client_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "interfaces/exception.h"
#include "platform/win32/system_message.h"

namespace quillaven {
namespace {

sockaddr_in Address(const std::string& address, std::uint16_t port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &endpoint.sin_addr) != 1) endpoint.sin_family = AF_UNSPEC;
  return endpoint;
}

DWORD Milliseconds(std::chrono::milliseconds wait) {
  return static_cast<DWORD>(std::clamp<long long>(wait.count(), 0, INFINITE - 1));
}

}  // namespace

Win32HandOffClient::~Win32HandOffClient() { Drop(); }

void Win32HandOffClient::Fail(int code, const char* call) {
  Drop();
  throw SocketError(SystemMessage(static_cast<unsigned long>(code)), code, call);
}

void Win32HandOffClient::Drop() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  socket_ = INVALID_SOCKET;
  pass_.reset();
}

// A port of this socket's own, held exclusively, so the pass named after it is this
// connection's alone.
std::uint16_t Win32HandOffClient::BindLocalPort(const std::string& address) {
  const BOOL on = TRUE;
  setsockopt(socket_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
  sockaddr_in local = Address(address, 0);
  int size = sizeof local;
  if (bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &size) != 0)
    Fail(WSAGetLastError(), "connect");
  return ntohs(local.sin_port);
}

void Win32HandOffClient::Connect(const std::string& address, std::uint16_t port) {
  Drop();
  sockaddr_in listener = Address(address, port);
  if (listener.sin_family != AF_INET) Fail(WSAEINVAL, "connect");
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) Fail(WSAGetLastError(), "socket");
  pass_ = std::make_unique<HandOffPass>(BindLocalPort(address));
  if (!pass_->Made()) Fail(WSAEACCES, "connect");
  if (connect(socket_, reinterpret_cast<sockaddr*>(&listener), sizeof listener) != 0)
    Fail(WSAGetLastError(), "connect");
  WaitForPass();
}

// The listener signals the pass once it has taken the connection; a listener of another user
// cannot, and one that refuses the connection closes it.
void Win32HandOffClient::WaitForPass() {
  WSAEVENT closed = WSACreateEvent();
  if (closed == WSA_INVALID_EVENT) Fail(WSAGetLastError(), "connect");
  WSAEventSelect(socket_, closed, FD_CLOSE);
  const HANDLE events[] = {pass_->Event(), closed};
  const DWORD woken = WaitForMultipleObjects(2, events, FALSE, Milliseconds(listenerWait_));
  // Back to a plain blocking socket for the writing.
  WSAEventSelect(socket_, nullptr, 0);
  u_long nonBlocking = 0;
  ioctlsocket(socket_, FIONBIO, &nonBlocking);
  WSACloseEvent(closed);
  if (woken != WAIT_OBJECT_0) Fail(WSAEACCES, "connect");
}

void Win32HandOffClient::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), INT_MAX));
    const int sent = send(socket_, bytes.data(), chunk, 0);
    if (sent == SOCKET_ERROR) Fail(WSAGetLastError(), "send");
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// A listener that reset the connection before the writing ended leaves nothing to shut down: that
// is a failed send too, never a delivery.
std::string Win32HandOffClient::ReadAnswer(std::size_t limit) {
  if (socket_ == INVALID_SOCKET) Fail(WSAENOTCONN, "send");
  if (shutdown(socket_, SD_SEND) != 0) {
    const int shutdownError = WSAGetLastError();
    int pending = 0;
    int size = sizeof pending;
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &size) != 0 ||
        pending == 0)
      pending = shutdownError;
    Fail(pending, "send");
  }
  std::string answer = ReadUntilClosed(limit);
  Drop();
  return answer;
}

// What the listener writes until it closes, within one bounded wait; a reset or the wait's end
// fails it. What comes past limit is read and dropped, so the listener's close is still seen.
std::string Win32HandOffClient::ReadUntilClosed(std::size_t limit) {
  WSAEVENT ready = WSACreateEvent();
  if (ready == WSA_INVALID_EVENT) Fail(WSAGetLastError(), "send");
  // Non-blocking from here on: each read waits on the event, all of them within one deadline.
  WSAEventSelect(socket_, ready, FD_READ | FD_CLOSE);
  const auto deadline = std::chrono::steady_clock::now() + listenerWait_;
  std::string answer;
  char block[4096];
  for (;;) {
    const int got = recv(socket_, block, sizeof block, 0);
    if (got > 0) {
      answer.append(block, std::min(static_cast<std::size_t>(got), limit - answer.size()));
      continue;
    }
    const int error = got == 0 ? 0 : WSAGetLastError();
    if (got == 0 || error != WSAEWOULDBLOCK) {
      WSACloseEvent(ready);
      if (got == 0) return answer;
      Fail(error, "send");
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || WaitForSingleObject(ready, Milliseconds(left)) != WAIT_OBJECT_0) {
      WSACloseEvent(ready);
      Fail(WSAETIMEDOUT, "send");
    }
    WSAResetEvent(ready);
  }
}

}  // namespace quillaven
