// The job name CUPS keeps as given: a name it would refuse makes it substitute "Untitled".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillaven {

// Longest job name CUPS accepts, in bytes.
inline constexpr std::size_t kMaxCupsJobTitle = 255;

// utf8 with every control character (C0, DEL, C1) replaced by a blank and cut to at most 255
// bytes at a character boundary; empty when utf8 is not well-formed.
std::string CupsJobTitle(std::string_view utf8);

}  // namespace quillaven
