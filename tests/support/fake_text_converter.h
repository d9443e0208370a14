// Job names for the core's tests as a UTF-8 system shows them: well-formed text unchanged, other
// text empty.
#pragma once

#include <string>
#include <string_view>

#include "base/utf8.h"
#include "interfaces/text_converter.h"

namespace quillaven::testing {

class Utf8TextConverter : public TextConverter {
 public:
  std::string Utf8ToAnsi(std::string_view utf8) const override {
    return IsWellFormedUtf8(utf8) ? std::string(utf8) : std::string();
  }
};

}  // namespace quillaven::testing
