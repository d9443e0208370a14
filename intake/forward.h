// The forwarding instance's side of the hand-off channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/hand_off_client.h"

namespace quillaven {

inline constexpr char kHandOffAddress[] = "127.0.0.1";
inline constexpr std::uint16_t kHandOffPort = 37051;
// The longest text one hand-off carries: the system's path limit (4096 bytes on Linux, its
// closing NUL included), so every path fits and a sender cannot make the instance gather more.
inline constexpr std::size_t kMaxHandOffText = 4096;

// Delivers text, unchanged, to the running instance over one connection; an empty text is a
// connection without data. Throws ESocketError when it cannot connect or send, and ("send",
// without connecting) when text is longer than kMaxHandOffText.
void ForwardToRunningInstance(HandOffClient& client, const std::string& text);

}  // namespace quillaven
