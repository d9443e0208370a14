// Which user owns a local TCP socket, asked of the kernel's socket diagnostics.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>

namespace quillaven {

// The user that owns the IPv4 TCP socket whose own end is local and whose other end is remote;
// none when the kernel knows no such socket or cannot be asked.
std::optional<uid_t> SocketOwner(const sockaddr_in& local, const sockaddr_in& remote);

}  // namespace quillaven
