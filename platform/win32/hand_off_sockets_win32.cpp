// Win32HandOffSockets: WSAAsyncSelect notices on a message-only window, the pass checked for each
// connection, and the reads and closes the listener asks for.
#include "platform/win32/hand_off_sockets_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "interfaces/exception.h"
#include "platform/win32/hand_off_pass.h"
#include "platform/win32/system_message.h"

namespace quillaven {
namespace {

// A sender's connection arrives as a window message: the window procedure hands it to Notice,
// which tells the listener set by Serve. The listener then calls back: Accept registers the
// connection in connections_, SenderOf checks and signals its pass, ReadWaiting drains what has
// arrived, and Close or Reset ends it. Everything turns on connections_: a socket absent from it
// gets no notice passed on and counts as unproven. The window has to exist before any socket asks
// for notices, and it goes last.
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

// Winsock puts the socket in wParam, and the event and its error in the two halves of lParam. The
// user data is null until OpenWindow has stored the object.
LRESULT CALLBACK SocketsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSocketNotice) return DefWindowProcA(window, message, wParam, lParam);
  auto* sockets = reinterpret_cast<Win32HandOffSockets*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (sockets != nullptr)
    sockets->Notice(static_cast<std::uintptr_t>(wParam), WSAGETSELECTEVENT(lParam),
                    WSAGETSELECTERROR(lParam));
  return 0;
}

void RegisterWindowClass() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = SocketsWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExA(&windowClass);  // a second registration fails harmlessly
}

SOCKET AsSocket(int connection) { return static_cast<SOCKET>(connection); }

}  // namespace

Win32HandOffSockets::Win32HandOffSockets(Failure onFailure, const std::string& address,
                                         std::uint16_t port)
    : onFailure_(std::move(onFailure)), socket_(INVALID_SOCKET) {
  // Listen hands window_ to WSAAsyncSelect, so the window comes first.
  OpenWindow();
  Listen(address, port);
}

Win32HandOffSockets::~Win32HandOffSockets() {
  while (!connections_.empty()) Forget(connections_.begin()->first);
  CloseListener();
  if (window_ != nullptr) DestroyWindow(static_cast<HWND>(window_));
}

void Win32HandOffSockets::OpenWindow() {
  RegisterWindowClass();
  HWND window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) throw ESocketError("Can't create new socket");
  // The window keeps this bare address, so the object must stay where it is until the destructor
  // has destroyed the window.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  window_ = window;
}

// Nobody else may listen on the port beside this socket: Windows lets a socket share a port
// unless its first holder asks for it alone.
void Win32HandOffSockets::Listen(const std::string& address, std::uint16_t port) {
  socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket_ == INVALID_SOCKET) throw ESocketError("Can't create new socket");
  const BOOL on = TRUE;
  setsockopt(socket_, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
             sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &local.sin_addr);
  const char* failed = nullptr;
  if (bind(socket_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
    failed = "bind";
  else if (listen(socket_, kBacklog) != 0)
    failed = "listen";
  else if (WSAAsyncSelect(socket_, static_cast<HWND>(window_), kSocketNotice, FD_ACCEPT) != 0)
    failed = "WSAAsyncSelect";
  if (failed == nullptr) return;
  // The error is taken before closesocket, which may overwrite the thread's last Winsock error.
  ESocketError error = LastSocketError(failed);
  closesocket(socket_);
  socket_ = INVALID_SOCKET;
  throw error;
}

// Notices of sockets already closed may still be queued: the listener passes them over. What it
// raises must not cross the window procedure.
void Win32HandOffSockets::Notice(std::uintptr_t socket, long event, int error) {
  if (listener_ == nullptr) return;
  try {
    if (socket == socket_ && event == FD_ACCEPT) {
      listener_->ConnectionsWaiting();
      return;
    }
    const int connection = static_cast<int>(socket);
    const auto found = connections_.find(connection);
    if (found == connections_.end() || (event != FD_READ && event != FD_CLOSE)) return;
    // Stored before the call, so that the listener can ask PendingError from within
    // ConnectionReady. The listener may also close the connection there, which erases the entry,
    // so found is not used afterwards.
    found->second.error = error;
    listener_->ConnectionReady(connection);
  } catch (...) {
    if (onFailure_) onFailure_(std::current_exception());
  }
}

// The connection's notices are asked for before its pass is granted, as the sender writes and
// closes as soon as it is.
int Win32HandOffSockets::Accept() {
  // A connection that cannot be set up is closed and the next one tried, so one bad connection
  // does not hide those queued behind it. -1 means that accept gave none, whether the queue is
  // empty or the call failed.
  for (;;) {
    const SOCKET connection = accept(socket_, nullptr, nullptr);
    if (connection == INVALID_SOCKET) return -1;
    sockaddr_in peer{};
    int size = sizeof peer;
    // An accepted socket inherits the listening socket's notices, FD_ACCEPT alone, so reads and
    // closes are asked for anew. The call also keeps the socket non-blocking, on which ReadWaiting
    // relies.
    if (WSAAsyncSelect(connection, static_cast<HWND>(window_), kSocketNotice, FD_READ | FD_CLOSE) !=
            0 ||
        getpeername(connection, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
      closesocket(connection);
      continue;
    }
    const int taken = static_cast<int>(connection);
    // The port is kept in host order, as GrantHandOffPass takes it, with no error noted yet.
    connections_[taken] = {ntohs(peer.sin_port), 0};
    return taken;
  }
}

HandOffSockets::Sender Win32HandOffSockets::SenderOf(int connection, std::string&) {
  const auto found = connections_.find(connection);
  // Asking has an effect: a pass that is found good is signalled, and the sender may write from
  // then on.
  if (found != connections_.end() && GrantHandOffPass(found->second.port)) return Sender::kThisUser;
  return Sender::kUnproven;
}

int Win32HandOffSockets::PendingError(int connection) {
  const auto found = connections_.find(connection);
  return found == connections_.end() ? 0 : found->second.error;
}

// Appends to text until nothing is waiting, the sender has closed or the limit is passed; what was
// read stays in text in each case.
HandOffSockets::Read Win32HandOffSockets::ReadWaiting(int connection, std::string& text,
                                                      std::size_t limit) {
  char block[kReadBlock];
  for (;;) {
    if (text.size() > limit) return Read::kTooLong;
    // One byte beyond the limit is let in to tell a full text from one too long. With limit 20000
    // the blocks are at most 16384 and then 3617 bytes; a size of 20001 gives kTooLong, while
    // exactly 20000 goes on to another recv.
    const std::size_t room = std::min(sizeof block, limit + 1 - text.size());
    const int got = recv(AsSocket(connection), block, static_cast<int>(room), 0);
    if (got == 0) return Read::kClosed;
    if (got == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) return Read::kWaiting;
      throw LastSocketError("recv");
    }
    text.append(block, static_cast<std::size_t>(got));
  }
}

void Win32HandOffSockets::Forget(int connection) {
  // Once the entry is gone, Notice ignores messages still queued for this socket.
  connections_.erase(connection);
  closesocket(AsSocket(connection));
}

// The connection is non-blocking (WSAAsyncSelect made it so): send never waits.
void Win32HandOffSockets::Answer(int connection, const std::string& answer) {
  std::size_t written = 0;
  while (written < answer.size()) {
    const int sent = send(AsSocket(connection), answer.data() + written,
                          static_cast<int>(answer.size() - written), 0);
    if (sent <= 0) return;
    written += static_cast<std::size_t>(sent);
  }
}

void Win32HandOffSockets::Close(int connection) { Forget(connection); }

void Win32HandOffSockets::Reset(int connection) {
  // Lingering for zero seconds makes closesocket drop unsent data and reset the connection instead
  // of closing it in order.
  const linger abort{1, 0};
  setsockopt(AsSocket(connection), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
             sizeof abort);
  Forget(connection);
}

void Win32HandOffSockets::CloseListener() {
  if (socket_ != INVALID_SOCKET) closesocket(socket_);
  // Marked invalid so that a second call, such as the destructor's, closes nothing.
  socket_ = INVALID_SOCKET;
}

}  // namespace quillaven
