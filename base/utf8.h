// Well-formedness of UTF-8 text, by the rules of the Unicode standard.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillaven {

// True when text is a sequence of well-formed UTF-8 characters of one to four bytes: no
// overlong forms, no surrogates, nothing above U+10FFFF, nothing cut off.
bool IsWellFormedUtf8(std::string_view text);

// Length of the well-formed character at the start of text; 0 when none starts there.
std::size_t Utf8CharLength(std::string_view text);

}  // namespace quillaven
