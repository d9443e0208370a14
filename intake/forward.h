// The forwarding instance's side of the hand-off channel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/hand_off_client.h"

namespace quillaven {

inline constexpr char kHandOffAddress[] = "127.0.0.1";
inline constexpr std::uint16_t kHandOffPort = 37051;

// Delivers text, unchanged, to the running instance over one connection; an empty text is a
// connection without data. Throws ESocketError when it cannot connect or send.
void ForwardToRunningInstance(HandOffClient& client, const std::string& text);

}  // namespace quillaven
