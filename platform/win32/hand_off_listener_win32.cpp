// Win32HandOffListener: WSAAsyncSelect notices on a message-only window, the pass checked for each
// connection, each text gathered until its sender closes and handed on unchanged.
#include "platform/win32/hand_off_listener_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include "interfaces/exception.h"
#include "logs/ulogs.h"
#include "platform/win32/hand_off_pass.h"
#include "platform/win32/system_message.h"

namespace quillaven {
namespace {

inline constexpr char kWindowClass[] = "QuillavenHandOffListener";
inline constexpr UINT kSocketNotice = WM_USER + 1;
// As many waiting connections as the system allows: a burst of forwarding starts overflows a
// short queue.
inline constexpr int kBacklog = SOMAXCONN;
inline constexpr std::size_t kReadBlock = 16384;

ESocketError LastSocketError(const char* call) {
  const int code = WSAGetLastError();
  return SocketError(SystemMessage(static_cast<unsigned long>(code)), code, call);
}

LRESULT CALLBACK ListenerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSocketNotice) return DefWindowProcA(window, message, wParam, lParam);
  auto* listener =
      reinterpret_cast<Win32HandOffListener*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (listener != nullptr)
    listener->Notice(static_cast<std::uintptr_t>(wParam), WSAGETSELECTEVENT(lParam),
                     WSAGETSELECTERROR(lParam));
  return 0;
}

void RegisterWindowClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ListenerWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExA(&windowClass);  // a second registration fails harmlessly
}

}  // namespace

Win32HandOffListener::Win32HandOffListener(ClientRead onClientRead, Failure onFailure,
                                           const std::string& address, std::uint16_t port)
    : onClientRead_(std::move(onClientRead)),
      onFailure_(std::move(onFailure)),
      listener_(INVALID_SOCKET) {
  OpenWindow();
  Listen(address, port);
}

Win32HandOffListener::~Win32HandOffListener() {
  Close();
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

void Win32HandOffListener::OpenWindow() {
  RegisterWindowClass();
  HWND window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) throw ESocketError("Can't create new socket");
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
}

// Nobody else may listen on the port beside this socket: Windows lets a socket share a port
// unless its first holder asks for it alone.
void Win32HandOffListener::Listen(const std::string& address, std::uint16_t port) {
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (listener_ == INVALID_SOCKET) throw ESocketError("Can't create new socket");
  const BOOL on = TRUE;
  setsockopt(listener_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &local.sin_addr);
  const char* failed = nullptr;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    failed = "bind";
  else if (listen(listener_, kBacklog) != 0)
    failed = "listen";
  else if (WSAAsyncSelect(listener_, static_cast<HWND>(window_), kSocketNotice, FD_ACCEPT) != 0)
    failed = "WSAAsyncSelect";
  if (failed == nullptr) return;
  ESocketError error = LastSocketError(failed);
  closesocket(listener_);
  listener_ = INVALID_SOCKET;
  throw error;
}

void Win32HandOffListener::Close() {
  for (const auto& [connection, text] : connections_) closesocket(connection);
  connections_.clear();
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
  listener_ = INVALID_SOCKET;
}

// Notices of sockets already closed may still be queued; they are passed over.
void Win32HandOffListener::Notice(std::uintptr_t socket, long event, int error) {
  try {
    if (socket == listener_ && event == FD_ACCEPT) {
      AcceptWaiting();
      return;
    }
    if (connections_.count(socket) == 0) return;
    if (error != 0) {
      Discard(socket);
      throw Exception("Asynchronous socket error " + std::to_string(error));
    }
    if ((event == FD_READ || event == FD_CLOSE) && ReadWaiting(socket)) Finish(socket);
  } catch (...) {
    Report(std::current_exception());
  }
}

void Win32HandOffListener::AcceptWaiting() {
  for (;;) {
    const SOCKET connection = accept(listener_, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return;
    Accept(connection);
  }
}

// Any local user can reach the port: a connection without a pass of this user is closed unread.
// Its notices are asked for before the pass is granted, as the sender writes and closes as soon
// as it is.
void Win32HandOffListener::Accept(std::uintptr_t connection) {
  sockaddr_in peer{};
  int size = sizeof peer;
  if (WSAAsyncSelect(connection, static_cast<HWND>(window_), kSocketNotice, FD_READ | FD_CLOSE) !=
          0 ||
      getpeername(connection, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
    closesocket(connection);
    return;
  }
  connections_[connection] = std::string();
  if (GrantHandOffPass(ntohs(peer.sin_port))) return;
  Discard(connection);
  ToLog(kLogChannel, "Hand-off refused: connection of another user closed unread");
}

// Reads what waits now; true once the sender has closed. A text that grows past the bound is
// refused and its connection closed.
bool Win32HandOffListener::ReadWaiting(std::uintptr_t connection) {
  char block[kReadBlock];
  for (;;) {
    const int got = recv(connection, block, sizeof block, 0);
    if (got == 0) return true;
    if (got == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) return false;
      ESocketError error = LastSocketError("recv");
      Discard(connection);
      throw error;
    }
    std::string& text = connections_.at(connection);
    if (text.size() + static_cast<std::size_t>(got) > kMaxHandOffText) {
      Discard(connection);
      ToLog(kLogChannel, "Hand-off refused: text longer than " + std::to_string(kMaxHandOffText) +
                             " bytes, connection closed");
      return false;
    }
    text.append(block, static_cast<std::size_t>(got));
  }
}

// The sender has closed: its whole text goes on.
void Win32HandOffListener::Finish(std::uintptr_t connection) {
  const std::string text = std::move(connections_.at(connection));
  Discard(connection);
  if (!text.empty()) onClientRead_(text);
}

void Win32HandOffListener::Discard(std::uintptr_t connection) {
  if (connections_.erase(connection) > 0) closesocket(connection);
}

void Win32HandOffListener::Report(std::exception_ptr error) {
  if (onFailure_) onFailure_(error);
}

}  // namespace quillaven
