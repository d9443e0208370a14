// The forwarding instance's side of the hand-off channel.
#pragma once

#include <string>

#include "interfaces/hand_off_channel.h"
#include "interfaces/hand_off_client.h"

namespace quillaven {

// Delivers text, unchanged, to the running instance over one connection; an empty text is a
// connection without data. Returns once the running instance has answered that it took the text.
// Throws ESocketError when it cannot connect or send, ("send", without connecting) when text is
// longer than kMaxHandOffText, with the running instance's reason when it refused the text, and
// when the connection ended without an answer.
void ForwardToRunningInstance(HandOffClient& client, const std::string& text);

}  // namespace quillaven
