// Connecting to the CUPS scheduler.
#include "platform/cups/cups_connect.h"

#include <cups/cups.h>

namespace quillaven {

// The library's first connection makes the process ignore SIGPIPE, so a scheduler that goes
// away mid-request is a failed call, not the end of the program.
http_t* ConnectToScheduler(const std::string& server, int timeoutMs) {
  return httpConnect2(server.empty() ? cupsServer() : server.c_str(), ippPort(), nullptr, AF_UNSPEC,
                      cupsEncryption(), 1, timeoutMs, nullptr);
}

}  // namespace quillaven
