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

}  // namespace quillaven
