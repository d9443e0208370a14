// Line rules, name lookup and saving of StringList.
#include "base/string_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "interfaces/exception.h"
#include "system_services.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

// Checks how StringList cuts text into lines, finds and sets name=value entries, and moves its
// lines to and from files. Text comes in through SetText or LoadFromFile and goes out through Text
// or SaveToFile: CR, LF or CRLF ends a line on the way in, and CRLF on the way out. This helper
// copies a list into a vector, so a whole result compares in one step. Saving goes through a
// FileReplacer, and its failures must surface as EFCreateError.
std::vector<std::string> Lines(const StringList& list) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

struct SplitCase {
  // A std::string and not a char pointer, so a row can carry NUL bytes with an explicit length.
  std::string text;
  std::vector<std::string> lines;
};

// A final break adds no empty line, but two breaks in a row give one. Only CR followed by LF
// counts as a pair, so "a\n\rb" has an empty line in the middle. A NUL ends the text: the seven
// bytes "a\nb\0c\nd" give just a and b.
TEST(StringListTest, SplitsLinesByTheRules) {
  const SplitCase cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},
      {std::string("\0abc", 4), {}},
  };
  for (const auto& c : cases) {
    StringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << "text: " << ::testing::PrintToString(c.text);
  }
}

TEST(StringListTest, TextEndsEveryLineWithCrLf) {
  StringList list;
  list.SetText("a\nb\rc");
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
  list.Clear();
  EXPECT_EQ(list.Text(), "");
}

TEST(StringListTest, LooksUpTheFirstMatchingNameWithoutRegardToCase) {
  StringList list;
  list.SetText("no equals\nKey = spaced\nkey=first\nKEY=second\n=empty name\nother=a=b");
  EXPECT_EQ(list.Value("KEY"), "first");
  // The name is everything before the first equals sign, blanks included, and the value is
  // everything after it, so " spaced" keeps its blank.
  EXPECT_EQ(list.Value("Key "), " spaced");
  EXPECT_EQ(list.Value("other"), "a=b");
  EXPECT_EQ(list.Value(""), "empty name");
  // A line without an equals sign has no name to find. The result is the same empty string as for
  // a missing name, so a caller cannot tell them from an empty value.
  EXPECT_EQ(list.Value("no equals"), "");
  EXPECT_EQ(list.Value("missing"), "");
}

TEST(StringListTest, SetValueReplacesInPlaceOrAppends) {
  StringList list;
  list.SetText("x=1\nminitoexit=TRUE\nMiniToExit=1");
  list.SetValue("MiniToExit", "true");
  EXPECT_EQ(list.Text(), "x=1\r\nMiniToExit=true\r\nMiniToExit=1\r\n");
  list.SetValue("New", "v");
  // Three lines were there before, so index 3 is the appended one.
  EXPECT_EQ(list[3], "New=v");
}

TEST(StringListTest, RoundTripsBinaryBytesThroughAFile) {
  TestFolder folder;
  std::string bytes;
  // CR and LF are left out because they would split the line. The other 253 values must come back
  // as one line.
  for (int i = 1; i < 256; ++i)
    if (i != '\r' && i != '\n') bytes += static_cast<char>(i);
  WriteBytes(folder / "in", bytes + "\n" + std::string(100000, 'x'));
  StringList list;
  list.LoadFromFile(folder / "in");
  ASSERT_EQ(list.Count(), 2u);
  list.SaveToFile(folder / "out", testing::SystemFileReplacer());
  // The second line had no ending in the input and gains one on saving.
  EXPECT_EQ(ReadBytes(folder / "out"), bytes + "\r\n" + std::string(100000, 'x') + "\r\n");
}

TEST(StringListTest, LoadOfAMissingFileRaisesTheOpenError) {
  TestFolder folder;
  StringList list;
  try {
    list.LoadFromFile(folder / "none.cfg");
    // Reached only when nothing was thrown; an error of another type passes the handler and fails
    // the test by itself.
    FAIL() << "no error raised";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file " + (folder / "none.cfg"));
  }
}

TEST(StringListTest, SaveIntoAnUnwritablePlaceRaisesTheCreateErrorAndKeepsTheOldFile) {
  TestFolder folder;
  WriteBytes(folder / "kept.cfg", "old\r\n");
  // Some users, such as root, can write despite the read-only mark, and then the save would not
  // fail.
  if (!testing::MakeReadOnly(folder / "kept.cfg")) GTEST_SKIP() << "this user writes anywhere";
  StringList list;
  list.Add("new");
  EXPECT_THROW(list.SaveToFile(folder / "kept.cfg", testing::SystemFileReplacer()), EFCreateError);
  EXPECT_EQ(ReadBytes(folder / "kept.cfg"), "old\r\n");
}

TEST(StringListTest, SaveIntoAMissingFolderRaisesTheCreateError) {
  TestFolder folder;
  StringList list;
  try {
    list.SaveToFile(folder / "gone/q.cfg", testing::SystemFileReplacer());
    FAIL() << "no error raised";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(error.Message(), "Cannot create file " + (folder / "gone/q.cfg"));
  }
}

}  // namespace
}  // namespace quillaven
