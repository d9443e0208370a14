// Appending the job record's lines against Wine's files: a missing file is made, every line lands
// at the end, and a folder is refused with the system's error.
#include "platform/win32/synced_file_appender_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "interfaces/exception.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

TEST(SyncedFileAppenderWin32Test, AMissingFileIsMadeAndEveryTextLandsAtTheEnd) {
  TestFolder folder;
  const std::string path = folder / "history.rec";
  Win32SyncedFileAppender().AppendSynced(path, "one\n");
  std::ofstream(path, std::ios::binary | std::ios::app) << "other\n";
  Win32SyncedFileAppender().AppendSynced(path, std::string(200000, 'x') + "\n");
  EXPECT_EQ(ReadBytes(path), "one\nother\n" + std::string(200000, 'x') + "\n");
}

TEST(SyncedFileAppenderWin32Test, AFileOpenForReadingTakesTheLineAsItIsRead) {
  TestFolder folder;
  const std::string path = folder / "history.rec";
  WriteBytes(path, "old\n");
  std::ifstream reader(path, std::ios::binary);
  ASSERT_TRUE(reader.is_open());
  Win32SyncedFileAppender().AppendSynced(path, "new\n");
  EXPECT_EQ(ReadBytes(path), "old\nnew\n");
}

// (A read-only file is not among them: Wine, run as root here, writes it all the same.)
TEST(SyncedFileAppenderWin32Test, AFolderOrAMissingFolderIsRefused) {
  TestFolder folder;
  CreateDirectoryA((folder / "folder").c_str(), nullptr);
  for (const std::string& path : {folder / "folder", folder / "missing\\history.rec"})
    EXPECT_THROW(Win32SyncedFileAppender().AppendSynced(path, "line\n"), EInOutError) << path;
  EXPECT_EQ(GetFileAttributesA((folder / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quillaven
