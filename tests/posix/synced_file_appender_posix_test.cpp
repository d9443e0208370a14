// Appending the job record's lines on Linux: a missing file is made, every line lands at the end,
// and what is not a regular file is refused at once, never waited on.
#include "platform/posix/synced_file_appender_posix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "interfaces/exception.h"
#include "platform/posix/file_replacer_posix.h"
#include "record/job_record.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

int ErrorOf(const std::string& path, const std::string& text) {
  try {
    PosixSyncedFileAppender().AppendSynced(path, text);
  } catch (const EInOutError& error) {
    return error.ErrorCode();
  }
  return 0;
}

TEST(SyncedFileAppenderPosixTest, AMissingFileIsMadeWithTheModeTheUmaskLeaves) {
  TestFolder folder;
  const std::string path = folder / "history.rec";
  const mode_t old = umask(022);
  PosixSyncedFileAppender().AppendSynced(path, "first\n");
  umask(old);
  EXPECT_EQ(ReadBytes(path), "first\n");
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST(SyncedFileAppenderPosixTest, EveryTextLandsAtTheEndEvenAfterAnotherWriter) {
  TestFolder folder;
  const std::string path = folder / "history.rec";
  WriteBytes(path, "old\n");
  PosixSyncedFileAppender().AppendSynced(path, "one\n");
  std::ofstream(path, std::ios::binary | std::ios::app) << "other\n";
  PosixSyncedFileAppender().AppendSynced(path, std::string(200000, 'x') + "\n");
  EXPECT_EQ(ReadBytes(path), "old\none\nother\n" + std::string(200000, 'x') + "\n");
}

TEST(SyncedFileAppenderPosixTest, WhatIsNoRegularFileIsRefusedAtOnce) {
  TestFolder folder;
  std::filesystem::create_directory(folder / "folder");
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  const struct {
    std::string path;
    int code;
  } cases[] = {
      {folder / "missing/history.rec", ENOENT},
      {folder / "folder", EISDIR},
      {folder / "fifo", ENXIO},  // no reader: nothing would ever take the line
      {"/dev/null", EINVAL},
  };
  for (const auto& each : cases) EXPECT_EQ(ErrorOf(each.path, "line\n"), each.code) << each.path;
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The record read at the start: a FIFO in the file's place is refused, not read until it ends.
TEST(SyncedFileAppenderPosixTest, TheRecordRefusesAFifoInItsPlaceAtOnce) {
  TestFolder folder;
  const std::string path = RecordPathIn(folder.Path());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const PosixSyncedFileAppender appender;
  const PosixFileReplacer replacer;
  JobRecord record(path, appender, replacer);
  EXPECT_THROW(record.Open(RecordTime(), kDefaultKeepHistoryDays), EFOpenError);
  RecordEntry entry;
  entry.id = "a";
  EXPECT_THROW(record.Listed(entry), EInOutError);
}

}  // namespace
}  // namespace quillaven
