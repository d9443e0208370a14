// ConnectionOwnersWin32: the owner of a loopback TCP connection's client end, from the system's
// TCP table (the owning process) and that process's token (its user).
#pragma once

#include "interfaces/connection_owners.h"

namespace quillaven {

class ConnectionOwnersWin32 : public ConnectionOwners {
 public:
  // kUnknown when the table has no such connection, names no process for it (process 0, as
  // Wine gives for a connection its process has not sent or received on yet, for every IPv6
  // connection, and for a Linux program's), or the process or its token cannot be opened.
  Owner OwnerOf(const Ends& ends, std::string& who) const override;
};

}  // namespace quillaven
