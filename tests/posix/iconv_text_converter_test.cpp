// Job names: UTF-8 well-formedness, conversion into the locale's set, the three-blank rule.
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"
#include "jobs/job_ticket.h"
#include "platform/posix/iconv_text_converter.h"
#include "scoped_variable.h"

namespace quillaven {
namespace {

using testing::ScopedVariable;

TEST(Utf8Test, AcceptsWellFormedSequencesOnly) {
  const struct {
    const char* what;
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
  const ConversionCase cases[] = {
      {"accented letter", "R\xC3\xA9sum\xC3\xA9", "R\xE9sum\xE9   "},
      {"euro sign is not in Latin-1", "5 \xE2\x82\xAC", "5 ?   "},
      {"four-byte character", "a\xF0\x9F\x96\xA8z", "a?z   "},
      {"malformed still gives nothing", "\xE9", ""},
  };
  ExpectConversions(IconvTextConverter("ISO-8859-1"), std::begin(cases), std::end(cases));
  const ConversionCase western[] = {
      {"euro sign in a Windows code page", "5 \xE2\x82\xAC", "5 \x80   "}};
  ExpectConversions(IconvTextConverter("CP1252"), std::begin(western), std::end(western));
}

TEST(TextConverterTest, ConvertsBackToUtf8) {
  EXPECT_EQ(IconvTextConverter("ISO-8859-1").AnsiToUtf8("R\xE9sum\xE9   "),
            "R\xC3\xA9sum\xC3\xA9   ");
  EXPECT_EQ(IconvTextConverter("UTF-8").AnsiToUtf8("R\xC3\xA9"), "R\xC3\xA9");
  EXPECT_EQ(IconvTextConverter("UTF-8").AnsiToUtf8("\xE9"), "");
  EXPECT_EQ(IconvTextConverter("no-such-charset").AnsiToUtf8("a"), "");
  EXPECT_EQ(IconvTextConverter("no-such-charset").Utf8ToAnsi("a"), "");
}

TEST(TextConverterTest, TheLocaleChoosesTheSet) {
  {
    ScopedVariable all("LC_ALL", "C.UTF-8");
    EXPECT_EQ(LocaleCharset(), "UTF-8");
  }
  // The C locale is the 8-bit set always at hand: ASCII, so an accented letter has no place.
  ScopedVariable all("LC_ALL", "C");
  const IconvTextConverter converter;
  EXPECT_EQ(converter.Charset(), "ANSI_X3.4-1968");
  EXPECT_EQ(ConvertedJobName("R\xC3\xA9sum\xC3\xA9", converter), "R?sum?   ");
}

}  // namespace
}  // namespace quillaven
