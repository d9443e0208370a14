// ListenAddress: whether the endpoint's port is taken again at once after a crash, which the
// platform's sockets decide: on Linux the killed program's connections hold the port (TIME_WAIT)
// for a minute unless the address is marked for reuse; on Windows they never do, and marking it
// there would let another program take the same port.
#pragma once

namespace quillaven {

// True where the listening sockets must be marked for reuse to be bound again after a crash.
bool ListenAddressReused();

}  // namespace quillaven
