// TextConverter into the system's ANSI code page, or a code page named by number.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/text_converter.h"

namespace quillaven {

class AnsiTextConverter : public TextConverter {
 public:
  // codePage 0 is the system's ANSI code page (CP_ACP).
  explicit AnsiTextConverter(unsigned codePage = 0) : codePage_(codePage) {}

  // utf8 in the code page, each character it lacks becoming its default character ("?"); empty
  // when utf8 is not well-formed or holds a character outside the Basic Multilingual Plane (a
  // four-byte sequence), which the system's decoder does not take.
  std::string Utf8ToAnsi(std::string_view utf8) const override;

 private:
  unsigned codePage_;
};

}  // namespace quillaven
