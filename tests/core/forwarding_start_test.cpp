// The forwarding start: the command-line text, from a whole command line and from separate
// arguments.
#include "app/forwarding_start.h"

#include <gtest/gtest.h>

namespace quillaven {
namespace {

TEST(CommandLineTest, TextAfterTheProgramName) {
  const struct {
    const char* commandLine;
    const char* text;
  } cases[] = {
      {"q.exe C:\\My Jobs\\a.job", "C:\\My Jobs\\a.job"},
      {"q.exe \"C:\\My Jobs\\a.job\"", "\"C:\\My Jobs\\a.job\""},
      {"\"C:\\Program Files\\q.exe\"   a.job", "a.job"},
      {"  \t q.exe\t \ta.job  ", "a.job  "},
      {"q.exe", ""},
      {"q.exe   ", ""},
      {"", ""},
      {"\"unclosed name", ""},
      {"\"tab\tname\" x", "name\" x"},
      {"\"\"x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLineText(c.commandLine), c.text) << c.commandLine;
}

TEST(CommandLineTest, ArgumentsJoinedByOneBlank) {
  EXPECT_EQ(JoinArguments({}), "");
  EXPECT_EQ(JoinArguments({"/my jobs/a.job  "}), "/my jobs/a.job  ");
  EXPECT_EQ(JoinArguments({"/My", "Jobs/a.job"}), "/My Jobs/a.job");
  EXPECT_EQ(JoinArguments({"\"/q/a.job\""}), "\"/q/a.job\"");
  EXPECT_EQ(JoinArguments({"", "x"}), " x");
}

}  // namespace
}  // namespace quillaven
