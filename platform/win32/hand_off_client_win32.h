// HandOffClient over a blocking Winsock socket that writes only to a listener of this user.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "interfaces/hand_off_client.h"
#include "platform/win32/hand_off_pass.h"
#include "platform/win32/winsock_session.h"

namespace quillaven {

// How long a forwarding start waits for the running instance, first to take its connection and
// then to take its text.
inline constexpr std::chrono::milliseconds kListenerWait{30000};

class Win32HandOffClient : public HandOffClient {
 public:
  explicit Win32HandOffClient(std::chrono::milliseconds listenerWait = kListenerWait)
      : listenerWait_(listenerWait) {}
  ~Win32HandOffClient() override;
  Win32HandOffClient(const Win32HandOffClient&) = delete;
  Win32HandOffClient& operator=(const Win32HandOffClient&) = delete;

  // Connects from a port of its own with a pass for it (hand_off_pass.h), then waits until the
  // listener has signalled the pass. Throws ESocketError ("connect") when it cannot connect, and
  // with WSAEACCES when the listener closes the connection or lets the wait pass without
  // signalling: it is then not a listener of this user.
  void Connect(const std::string& address, std::uint16_t port) override;
  // Throws ESocketError ("send").
  void Send(std::string_view bytes) override;
  // Ends the writing, then holds this end until the listener has answered and closed its own, so a
  // listener that resets the connection is reported: throws ESocketError ("send") then, and when
  // the listener takes longer than the wait.
  std::string ReadAnswer(std::size_t limit) override;

 private:
  [[noreturn]] void Fail(int code, const char* call);
  void Drop();
  std::uint16_t BindLocalPort(const std::string& address);
  void WaitForPass();
  std::string ReadUntilClosed(std::size_t limit);

  WinsockSession winsock_;
  std::chrono::milliseconds listenerWait_;
  std::uintptr_t socket_ = ~std::uintptr_t{0};  // INVALID_SOCKET
  std::unique_ptr<HandOffPass> pass_;
};

}  // namespace quillaven
