// Conversion of UTF-8 text into the system's 8-bit character set.
#pragma once

#include <string>
#include <string_view>

namespace quillaven {

class TextConverter {
 public:
  virtual ~TextConverter() = default;
  // utf8 in the system's character set, a character the set lacks becoming "?"; empty when
  // utf8 is not well-formed UTF-8.
  virtual std::string Utf8ToAnsi(std::string_view utf8) const = 0;
};

}  // namespace quillaven
