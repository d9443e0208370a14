// ForwardToRunningInstance: a text within the bound, then connect, one write, orderly close.
#include "intake/forward.h"

#include <cerrno>
#include <cstring>

#include "interfaces/exception.h"

namespace quillaven {

void ForwardToRunningInstance(HandOffClient& client, const std::string& text) {
  // The running instance would refuse it unread.
  if (text.size() > kMaxHandOffText)
    throw SocketError(std::strerror(ENAMETOOLONG), ENAMETOOLONG, "send");
  client.Connect(kHandOffAddress, kHandOffPort);
  if (!text.empty()) client.Send(text);
  client.Close();
}

}  // namespace quillaven
