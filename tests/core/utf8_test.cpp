// UTF-8 well-formedness, by which a job name is taken or left empty.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillaven {
namespace {

// Asks IsWellFormedUtf8 about one byte sequence per row; the rows are independent, and the label
// names the row that failed. The limits are tested from both sides: F4 8F BF BF is U+10FFFF and
// passes, while F4 90 80 80 would be one higher and fails.
TEST(Utf8Test, AcceptsWellFormedSequencesOnly) {
  const struct {
    const char* what;
    // A std::string, so the NUL row keeps its three bytes; a zero byte is a valid character here
    // and does not end the text.
    std::string text;
    bool wellFormed;
  } cases[] = {
      {"empty", "", true},
      {"ASCII", "Report 7", true},
      {"two bytes", "R\xC3\xA9sum\xC3\xA9", true},
      {"three bytes", "\xE2\x82\xAC", true},
      {"four bytes", "\xF0\x9F\x96\xA8", true},
      {"highest character", "\xF4\x8F\xBF\xBF", true},
      {"last before surrogates", "\xED\x9F\xBF", true},
      {"NUL", std::string("a\0b", 3), true},
      {"lone Latin-1 byte", "\xE9", false},
      {"continuation byte alone", "\x80", false},
      {"cut-off two bytes", "a\xC3", false},
      {"cut-off four bytes", "\xF0\x9F\x96", false},
      {"overlong two bytes", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
      {"FE byte", "\xFE", false},
      {"bad second byte", "\xC3\x28", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWellFormedUtf8(c.text), c.wellFormed) << c.what;
}

}  // namespace
}  // namespace quillaven
