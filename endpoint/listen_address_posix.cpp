// ListenAddress on Linux: marked for reuse, which there only lets the port be bound again while
// connections of an earlier run wait out their end; no two sockets listen on it at once.
#include "endpoint/listen_address.h"

namespace quillaven {

bool ListenAddressReused() { return true; }

}  // namespace quillaven
