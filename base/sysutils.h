// Text comparisons and conversions the program relies on, with the class library's rules.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillaven {

// Equality without regard to letter case (ASCII letters fold; other bytes compare as they are).
bool SameText(std::string_view a, std::string_view b);

// Integer of text: leading blanks, an optional sign, then decimal digits or hexadecimal digits
// after "$", "x" or "0x". Any other text, or a decimal value outside 32 bits, gives fallback.
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

// Truth value of text: a number is true unless it is zero; otherwise "True" or "False" without
// regard to letter case; any other text gives fallback.
bool StrToBoolDef(std::string_view text, bool fallback);

}  // namespace quillaven
