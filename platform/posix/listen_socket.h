// The receiving end of the hand-off channel at the socket level: listen, accept, check, read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quillaven {

// A non-blocking IPv4 socket listening on address:port. Throws ESocketError: "Can't create new
// socket", or the socket error text with "bind" or "listen".
int OpenListeningSocket(const std::string& address, std::uint16_t port, int backlog);

// The next waiting connection, non-blocking; -1 when none waits.
int AcceptConnection(int listener);

// The user of the process holding the other end of a loopback connection; none when no process
// holds it any more (a peer that closed or reset the connection), or the kernel cannot be asked.
std::optional<uid_t> PeerUser(int connection);

// The error the system holds for the connection (such as a reset by the peer); 0 when none.
int PendingSocketError(int connection);

enum class ReadOutcome { Data, Closed, Drained, TooLong };

// Appends what waits on connection to text until nothing more waits (Drained), the peer has
// closed (Closed), or text holds more than limit bytes (TooLong; it then holds limit + 1 and the
// rest is left unread). Throws ESocketError ("recv") when reading fails.
ReadOutcome ReadWaiting(int connection, std::string& text, std::size_t limit);

// Writes bytes to connection without waiting; what the system does not take at once (a peer gone,
// a full buffer) is dropped.
void WriteWithoutWaiting(int connection, const std::string& bytes);

void CloseSocket(int fd);
// Closes a connection abortively, so a peer that waits for the close learns that its text was not
// taken.
void ResetSocket(int fd);

}  // namespace quillaven
