// The receiving end of the hand-off channel on Windows: a non-blocking listener whose readiness
// reaches the thread's message loop as window messages (WSAAsyncSelect), through a message-only
// window of its own. It takes connections of this user only (hand_off_pass.h) and gathers each
// connection's bytes until the sender closes, up to a bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>

#include "interfaces/hand_off_channel.h"
#include "platform/win32/winsock_session.h"

namespace quillaven {

class Win32HandOffListener {
 public:
  using ClientRead = std::function<void(const std::string& text)>;
  // A failure met while a notice was handled: the standard exception box's business.
  using Failure = std::function<void(std::exception_ptr error)>;

  // Listens on address:port at once, non-blocking. onClientRead receives each connection's whole
  // text once its sender has closed (an empty text is not passed on); onFailure receives what
  // goes wrong with a connection ("Asynchronous socket error <n>", the socket error text with
  // "recv") and what onClientRead raises. Both run on this thread, from its message loop. Throws
  // ESocketError: "Can't create new socket", or the socket error text with "bind" or "listen".
  Win32HandOffListener(ClientRead onClientRead, Failure onFailure,
                       const std::string& address = kHandOffAddress,
                       std::uint16_t port = kHandOffPort);
  // Closes the listener and every open connection.
  ~Win32HandOffListener();
  Win32HandOffListener(const Win32HandOffListener&) = delete;
  Win32HandOffListener& operator=(const Win32HandOffListener&) = delete;

  // Stops listening and drops open connections unread; later senders are refused.
  void Close();

  // The window's message handler (for the window procedure only).
  void Notice(std::uintptr_t socket, long event, int error);

 private:
  void OpenWindow();
  void Listen(const std::string& address, std::uint16_t port);
  void AcceptWaiting();
  void Accept(std::uintptr_t connection);
  bool ReadWaiting(std::uintptr_t connection);
  void Finish(std::uintptr_t connection);
  void Discard(std::uintptr_t connection);
  void Report(std::exception_ptr error);

  WinsockSession winsock_;
  ClientRead onClientRead_;
  Failure onFailure_;
  void* window_ = nullptr;
  std::uintptr_t listener_;
  std::map<std::uintptr_t, std::string> connections_;
};

}  // namespace quillaven
