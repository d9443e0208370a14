// ConnectionOwnersPosix: the owner of a loopback TCP connection's client end, asked of the kernel
// as the hand-off asks it.
#pragma once

#include "interfaces/connection_owners.h"

namespace quillaven {

class ConnectionOwnersPosix : public ConnectionOwners {
 public:
  // kUnknown when the kernel names no holder of the client's end (it has closed it) or the
  // addresses are not IPv4 or IPv6 ones.
  Owner OwnerOf(const Ends& ends, std::string& who) const override;
};

}  // namespace quillaven
