// ForwardToRunningInstance: connect, one write, orderly close.
#include "intake/forward.h"

namespace quillaven {

void ForwardToRunningInstance(HandOffClient& client, const std::string& text) {
  client.Connect(kHandOffAddress, kHandOffPort);
  if (!text.empty()) client.Send(text);
  client.Close();
}

}  // namespace quillaven
