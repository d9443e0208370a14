// UTF-8 into ANSI code pages through Wine's real conversion tables.
#include "platform/win32/ansi_text_converter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "jobs/job_ticket.h"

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
      {"\xF0\x9F\x98\x80!", ""},           // outside the Basic Multilingual Plane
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
  EXPECT_EQ(utf8.Utf8ToAnsi("R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC"),
            "R\xC3\xA9sum\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(utf8.Utf8ToAnsi("\xE9"), "");
  EXPECT_EQ(utf8.Utf8ToAnsi("smile \xF0\x9F\x98\x80"), "");  // the decoder's rule holds here too
}

// The job's name as the panel, the log and the spooler get it: the three blanks are appended to a
// converted name only, so a name the decoder refuses is empty as a whole.
TEST(AnsiTextConverterTest, JobNamesGainThreeBlanksOrAreEmptyAsAWhole) {
  const struct {
    const char* what;
    std::string name;
    std::string converted;
  } cases[] = {
      {"plain", "Report", "Report   "},
      {"empty name", "", "   "},
      {"accented letter", "R\xC3\xA9sum\xC3\xA9", "R\xE9sum\xE9   "},
      {"character the page lacks", "5 \xE4\xB8\xAD", "5 ?   "},
      {"outside the Basic Multilingual Plane", "smile \xF0\x9F\x98\x80 x", ""},
      {"highest character", "\xF4\x8F\xBF\xBF", ""},
      {"one bad byte", "Report \xE9 2024", ""},
  };
  const AnsiTextConverter converter(kWesternEuropean);
  for (const auto& c : cases) EXPECT_EQ(ConvertedJobName(c.name, converter), c.converted) << c.what;
}

TEST(AnsiTextConverterTest, TheDefaultIsTheSystemsAnsiCodePage) {
  const AnsiTextConverter system;
  const AnsiTextConverter named(GetACP());
  for (const std::string utf8 : {"R\xC3\xA9sum\xC3\xA9", "\xE2\x82\xAC", "\xE4\xB8\xAD", "plain"})
    EXPECT_EQ(system.Utf8ToAnsi(utf8), named.Utf8ToAnsi(utf8)) << utf8;
}

}  // namespace
}  // namespace quillaven
