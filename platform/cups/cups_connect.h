// One blocking connection to a CUPS scheduler, as every request of this program uses.
#pragma once

#include <string>

struct _http_s;

namespace quillaven {

// Connects to server (the scheduler's socket path or host[:port]; empty: the one the CUPS
// library picks for the calling thread), waiting at most timeoutMs; null when it cannot.
_http_s* ConnectToScheduler(const std::string& server, int timeoutMs);

}  // namespace quillaven
