// Which user owns a local TCP socket, asked of the kernel's socket diagnostics.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>

namespace quillaven {

// The user that owns the IPv4 TCP socket whose own end is local and whose other end is remote, as
// the kernel names it. A connection still waiting in a listener's queue belongs to the owner of
// that listener. None when the kernel knows no such socket, when its owner has closed it (the
// kernel no longer names a user for it), or when the kernel cannot be asked.
std::optional<uid_t> SocketOwner(const sockaddr_in& local, const sockaddr_in& remote);

// The user that owns the IPv4 TCP socket local <-> remote while a process holds it. None once its
// owner has closed it, while it waits unaccepted in a listener's queue (that names the listener,
// not a sender), when the kernel knows no such socket, or when it cannot be asked.
std::optional<uid_t> HolderOfSocket(const sockaddr_in& local, const sockaddr_in& remote);
// The same for an IPv6 TCP socket.
std::optional<uid_t> HolderOfSocket(const sockaddr_in6& local, const sockaddr_in6& remote);

}  // namespace quillaven
