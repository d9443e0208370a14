// The jobs folder's listing on Windows: the files' attributes say what is hidden, through Wine's
// real file system.
#include "intake/job_file_list.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::WriteBytes;

TEST(JobFileListWin32Test, HiddenAndSystemFilesAndFoldersAreLeftOutReadOnlyFilesListed) {
  const struct {
    const char* name;
    DWORD attributes;
    bool listed;
  } cases[] = {
      {"a.job", FILE_ATTRIBUTE_NORMAL, true},
      {"h.job", FILE_ATTRIBUTE_HIDDEN, false},
      {"s.job", FILE_ATTRIBUTE_SYSTEM, false},
      {"hs.job", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},
      {"r.job", FILE_ATTRIBUTE_READONLY, true},
      {"z.job", FILE_ATTRIBUTE_ARCHIVE, true},
  };
  // Listing makes the jobs folder the current one, so the old one is kept here and put back before
  // the check; Windows will not remove a folder that is some process's current one.
  const std::filesystem::path start = std::filesystem::current_path();
  TestFolder folder;
  std::vector<std::string> expected;
  // The final comparison minds order, so the rows to be listed stand in name order: a.job, r.job,
  // z.job.
  for (const auto& c : cases) {
    WriteBytes(folder / c.name, "file=x");
    // Attributes go on after the bytes, since a file already read-only cannot be opened for
    // writing.
    ASSERT_TRUE(SetFileAttributesA((folder / c.name).c_str(), c.attributes)) << c.name;
    if (c.listed) expected.push_back(c.name);
  }
  // A folder whose name fits the mask; it is not in expected, so matching "*.job" alone must not
  // get it listed.
  std::filesystem::create_directory(folder / "folder.job");
  JobFileList list;
  list.SetDirectory(folder.Path());
  list.SetMask("*.job");
  list.Update();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  std::filesystem::current_path(start);
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace quillaven
