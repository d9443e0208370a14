// The jobs folder's listing: the order of names, bytes of 8-bit names included.
#include "intake/job_file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::WriteBytes;

class JobFileListTest : public ::testing::Test {
 protected:
  void SetUp() override { start_ = std::filesystem::current_path(); }
  void TearDown() override { std::filesystem::current_path(start_); }

  std::filesystem::path start_;
};

// ASCII letters fold to lower case; every other byte, those of 8-bit names included, counts by
// its unsigned value, so such names come after every ASCII one; names that differ only in case
// keep a fixed order.
std::vector<std::string> Ordered() {
  return {
      "0.job", "_.job",    "a.job",        "B.job",        "b.job",    "z.job",
      "~.job", "\x7F.job", "\xC3\x89.job", "\xC3\xA9.job", "\xFF.job",
  };
}

TEST_F(JobFileListTest, NamesSortByUnsignedBytesAfterFoldingAsciiCase) {
  const std::vector<std::string> ordered = Ordered();
  std::vector<std::string> names(ordered.rbegin(), ordered.rend());
  std::sort(names.begin(), names.end(), ListsBefore);
  EXPECT_EQ(names, ordered);
}

// The listing comes in that order; "B.job" beside "b.job" needs a file system that tells case.
std::vector<std::string> Listed(const std::vector<std::string>& written) {
  TestFolder folder;
  for (auto name = written.rbegin(); name != written.rend(); ++name)
    WriteBytes(folder / *name, "file=x");
  JobFileList list;
  list.SetDirectory(folder.Path());
  list.SetMask("*.job");
  list.Update();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  return names;
}

TEST_F(JobFileListTest, TheListingComesInThatOrder) {
  std::vector<std::string> names = Ordered();
  std::erase(names, "B.job");
  EXPECT_EQ(Listed(names), names);
}

TEST_F(JobFileListTest, NamesThatDifferOnlyInCaseAreBothListed) {
  EXPECT_EQ(Listed(Ordered()), Ordered());
}

}  // namespace
}  // namespace quillaven
