// The integer and truth-value conversions, case by case.
#include "base/sysutils.h"

#include <gtest/gtest.h>

namespace quillaven {
namespace {

// Checks two text conversions and a comparison, none of which depends on an earlier call, so each
// row stands alone. StrToIntDef gets 1 as its default, a value no valid row yields, so a 1 in the
// table means the text was refused.
TEST(SysUtilsTest, StrToIntDef) {
  const struct {
    const char* text;
    // Hex digits may fill all 32 bits, so $FFFFFFFF reads as -1, while decimal 2147483648 is one
    // past the top and gives the default.
    std::int32_t value;
  } cases[] = {
      {"7", 7},
      {" 7", 7},
      {"7 ", 1},
      {"", 1},
      {"abc", 1},
      {"$10", 16},
      {"x1F", 31},
      {"X1f", 31},
      {"0x10", 16},
      {"0X10", 16},
      {"-5", -5},
      {"+5", 5},
      {"-$10", -16},
      {"$", 1},
      {"0x", 1},
      {"-", 1},
      {"2147483647", 2147483647},
      {"2147483648", 1},
      {"-2147483648", INT32_MIN},
      {"-2147483649", 1},
      {"$FFFFFFFF", -1},
      {"$100000000", 1},
      {"\t7", 1},
      {"007", 7},
      {"1.5", 1},
      {"99999999999999999999", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToIntDef(c.text, 1), c.value) << '"' << c.text << '"';
}

TEST(SysUtilsTest, StrToBoolDefReadsNumbersThenTrueAndFalse) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {
      {"true", true},   {"TRUE", true},   {"True", true}, {"1", true},      {"-1", true},
      {"2.5", true},    {"1e3", true},    {" 1 ", true},  {"false", false}, {"FALSE", false},
      {"0", false},     {"0.0", false},   {"-0", false},  {"yes", false},   {"", false},
      {"true ", false}, {" true", false}, {"1x", false},  {".", false},     {"e1", false},
  };
  // With false as the default, a false row cannot tell "0", read as a number, from "yes", which is
  // refused.
  for (const auto& c : cases)
    EXPECT_EQ(StrToBoolDef(c.text, false), c.value) << '"' << c.text << '"';
}

TEST(SysUtilsTest, SameTextFoldsAsciiLettersOnly) {
  EXPECT_TRUE(SameText("MiniToExit", "minitoexit"));
  EXPECT_FALSE(SameText("MiniToExit ", "MiniToExit"));
  // These two differ only in bit 0x20, as A and a do, so folding by that bit alone would wrongly
  // match them.
  EXPECT_FALSE(SameText("[", "{"));
  EXPECT_TRUE(SameText("", ""));
}

}  // namespace
}  // namespace quillaven
