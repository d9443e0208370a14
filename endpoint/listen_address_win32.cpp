// ListenAddress on Windows: not marked for reuse, which there would let a second socket listen on
// the same port; a port whose earlier connections wait out their end is bound again all the same.
#include "endpoint/listen_address.h"

namespace quillaven {

bool ListenAddressReused() { return false; }

}  // namespace quillaven
