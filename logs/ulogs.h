// The log registry LogList and the broadcast ToLog every part of the program reports through.
#pragma once

#include <cstdint>
#include <string>

#include "logs/tlog.h"

namespace quillaven {

// Channel of every message the program sends; the run log listens on it.
inline constexpr std::uint8_t kLogChannel = 10;

// Hands message to every registered sink in registration order. A sink's error stops the
// broadcast at that sink and passes on to the caller.
void ToLog(std::uint8_t channel, const std::string& message);
// Registers sink without a name; returns its position.
int SetLog(TLog* sink);
// Registers sink under name; returns its position, or -1 when the name (any letter case) is taken.
int SetNamedLog(TLog* sink, const std::string& name);
// Removes the first entry named name; returns the position it had, or -1 when there is none.
int ReSetNamedLog(const std::string& name);

}  // namespace quillaven
