// Job names converted by iconv into the locale's set, with the three-blank rule.
#include <gtest/gtest.h>

#include <string>

#include "jobs/job_ticket.h"
#include "platform/posix/iconv_text_converter.h"
#include "scoped_variable.h"

namespace quillaven {
namespace {

using testing::ScopedVariable;

// One table row: name is the UTF-8 input, converted the exact bytes expected back with any blanks,
// and what only labels the row when it fails.
struct ConversionCase {
  const char* what;
  std::string name;
  std::string converted;
};

void ExpectConversions(const IconvTextConverter& converter, const ConversionCase* begin,
                       const ConversionCase* end) {
  for (const auto* c = begin; c != end; ++c)
    EXPECT_EQ(ConvertedJobName(c->name, converter), c->converted)
        << c->what << " into " << converter.Charset();
}

TEST(TextConverterTest, NamesGainThreeBlanksInAUtf8Locale) {
  // An empty name still gains its blanks, while malformed input gives a wholly empty result, so "
  // " and "" tell the two apart.
  const ConversionCase cases[] = {
      {"plain", "Report", "Report   "},
      {"empty name", "", "   "},
      {"accented letter", "R\xC3\xA9sum\xC3\xA9", "R\xC3\xA9sum\xC3\xA9   "},
      {"four-byte character is valid", "Drucker \xF0\x9F\x96\xA8", "Drucker \xF0\x9F\x96\xA8   "},
      {"lone 0xE9 gives nothing", "\xE9", ""},
      {"one bad byte empties it all", "Report \xE9 2024", ""},
      {"cut-off sequence", "Report\xE2\x82", ""},
  };
  ExpectConversions(IconvTextConverter("UTF-8"), std::begin(cases), std::end(cases));
}

TEST(TextConverterTest, UnmappableCharactersBecomeQuestionMarksInAnEightBitSet) {
  // A replacement stands for a whole character, not for each of its bytes: the four bytes between
  // a and z become one question mark.
  const ConversionCase cases[] = {
      {"accented letter", "R\xC3\xA9sum\xC3\xA9", "R\xE9sum\xE9   "},
      {"euro sign is not in Latin-1", "5 \xE2\x82\xAC", "5 ?   "},
      {"four-byte character", "a\xF0\x9F\x96\xA8z", "a?z   "},
      {"malformed still gives nothing", "\xE9", ""},
  };
  ExpectConversions(IconvTextConverter("ISO-8859-1"), std::begin(cases), std::end(cases));
  // The euro's three bytes, which Latin-1 cannot hold, map to one byte here.
  const ConversionCase western[] = {
      {"euro sign in a Windows code page", "5 \xE2\x82\xAC", "5 \x80   "}};
  ExpectConversions(IconvTextConverter("CP1252"), std::begin(western), std::end(western));
}

TEST(TextConverterTest, ConvertsBackToUtf8) {
  EXPECT_EQ(IconvTextConverter("ISO-8859-1").AnsiToUtf8("R\xE9sum\xE9   "),
            "R\xC3\xA9sum\xC3\xA9   ");
  EXPECT_EQ(IconvTextConverter("UTF-8").AnsiToUtf8("R\xC3\xA9"), "R\xC3\xA9");
  EXPECT_EQ(IconvTextConverter("UTF-8").AnsiToUtf8("\xE9"), "");
  // An unknown set does not throw on construction; it shows only as an empty result in both
  // directions.
  EXPECT_EQ(IconvTextConverter("no-such-charset").AnsiToUtf8("a"), "");
  EXPECT_EQ(IconvTextConverter("no-such-charset").Utf8ToAnsi("a"), "");
}

TEST(TextConverterTest, TheLocaleChoosesTheSet) {
  {
    // LC_ALL outranks LC_CTYPE and LANG, so the caller's own locale cannot sway the result.
    ScopedVariable all("LC_ALL", "C.UTF-8");
    EXPECT_EQ(LocaleCharset(), "UTF-8");
  }
  // The C locale is the 8-bit set always at hand: ASCII, so an accented letter has no place.
  ScopedVariable all("LC_ALL", "C");
  // Built without a set name, it takes the locale's, so LC_ALL must already be in place.
  const IconvTextConverter converter;
  EXPECT_EQ(converter.Charset(), "ANSI_X3.4-1968");
  EXPECT_EQ(ConvertedJobName("R\xC3\xA9sum\xC3\xA9", converter), "R?sum?   ");
}

}  // namespace
}  // namespace quillaven
