// The hand-off channel's fixed facts, shared by the forwarding start, the listener and the
// platform layers that carry it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillaven {

inline constexpr char kHandOffAddress[] = "127.0.0.1";
inline constexpr std::uint16_t kHandOffPort = 37051;
// The longest text one hand-off carries: the system's path limit (4096 bytes on Linux, its
// closing NUL included), so every path fits and a sender cannot make the instance gather more.
inline constexpr std::size_t kMaxHandOffText = 4096;

// Once the sender has ended its writing, the listener answers before it closes the connection:
// kHandOffTaken once the text is taken (its job listed), or kHandOffRefused, the reason and a line
// feed when it is not. Any other end (a close without an answer, a reset) means nothing was taken.
inline constexpr char kHandOffTaken[] = "taken\n";
inline constexpr char kHandOffRefused[] = "refused: ";
// The longest answer a sender reads: a refusal names the text and why it was not taken.
inline constexpr std::size_t kMaxHandOffAnswer = 16384;

}  // namespace quillaven
