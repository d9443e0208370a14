// UTF-8 into ANSI code pages through Wine's real conversion tables.
#include "platform/win32/ansi_text_converter.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace quillaven {
namespace {

inline constexpr unsigned kWesternEuropean = 1252;

TEST(AnsiTextConverterTest, WesternEuropeanCodePage) {
  const struct {
    std::string utf8;
    std::string ansi;
  } cases[] = {
      {"", ""},
      {"Report   ", "Report   "},
      {"R\xC3\xA9sum\xC3\xA9   ", "R\xE9sum\xE9   "},
      {"\xE2\x82\xAC 5", "\x80 5"},        // the euro sign has a byte of its own
      {"\xE4\xB8\xAD\xE6\x96\x87", "??"},  // characters the page lacks
      {"\xC4\x81", "?"},                   // no look-alike "a" for a-macron
      {"\xF0\x9F\x98\x80!", "?!"},         // outside the Basic Multilingual Plane
      {"\xE9", ""},                        // an ANSI byte, not UTF-8
      {"ok\xC3", ""},                      // cut off
      {"\xC0\xAF", ""},                    // overlong
      {"\xED\xA0\x80", ""},                // a surrogate
  };
  const AnsiTextConverter converter(kWesternEuropean);
  for (const auto& c : cases) EXPECT_EQ(converter.Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

TEST(AnsiTextConverterTest, TheUtf8CodePageTakesTheTextAsItIs) {
  const AnsiTextConverter utf8(CP_UTF8);
  EXPECT_EQ(utf8.Utf8ToAnsi("R\xC3\xA9sum\xC3\xA9 \xF0\x9F\x98\x80"),
            "R\xC3\xA9sum\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(utf8.Utf8ToAnsi("\xE9"), "");
}

TEST(AnsiTextConverterTest, TheDefaultIsTheSystemsAnsiCodePage) {
  const AnsiTextConverter system;
  const AnsiTextConverter named(GetACP());
  for (const std::string utf8 : {"R\xC3\xA9sum\xC3\xA9", "\xE2\x82\xAC", "\xE4\xB8\xAD", "plain"})
    EXPECT_EQ(system.Utf8ToAnsi(utf8), named.Utf8ToAnsi(utf8)) << utf8;
}

}  // namespace
}  // namespace quillaven
