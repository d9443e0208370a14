// The run log file's bytes, and its errors when the file or folder is gone.
#include "logs/file_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/run_log.h"
#include "interfaces/exception.h"
#include "log_registry.h"
#include "system_services.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;
using FileLogTest = testing::LogRegistryTest;

// Each message goes out through an appender: the standard library's, which the core holds, or the
// platform's, which the program uses. Both must give the same file and the same errors.
const FileAppender& StandardAppender() {
  static const StandardFileAppender appender;
  return appender;
}
struct Appender {
  const char* name;
  const FileAppender& (*get)();
  friend void PrintTo(const Appender& appender, std::ostream* out) { *out << appender.name; }
};
class FileLogAppenderTest : public FileLogTest, public ::testing::WithParamInterface<Appender> {
 protected:
  const FileAppender& appender() const { return GetParam().get(); }
};
INSTANTIATE_TEST_SUITE_P(Appenders, FileLogAppenderTest,
                         ::testing::Values(Appender{"Standard", StandardAppender},
                                           Appender{"System", testing::SystemFileAppender}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FileLogAppenderTest, WritesItsFirstLineThenOneCrLfLinePerMessageUnchanged) {
  TestFolder folder;
  WriteBytes(folder / "run.log", "old content that must go");
  TFileLog log({10}, folder / "run.log", appender());
  EXPECT_EQ(ReadBytes(folder / "run.log"), "Log file start\r\n");
  SetLog(&log);
  ToLog(10, "");
  ToLog(10, "two\nlines");
  ToLog(10, "\xE9\xFF bytes");
  ToLog(11, "other channel");
  EXPECT_EQ(ReadBytes(folder / "run.log"),
            "Log file start\r\n\r\ntwo\nlines\r\n\xE9\xFF bytes\r\n");
}

TEST_P(FileLogAppenderTest, EveryLineIsInTheFileWhenToLogReturnsAndLandsAtItsEnd) {
  TestFolder folder;
  TFileLog log({10}, folder / "run.log", appender());
  SetLog(&log);
  for (int i = 0; i < 3; ++i) {
    ToLog(10, "line " + std::to_string(i));
    EXPECT_EQ(ReadBytes(folder / "run.log").size(), 16u + (static_cast<unsigned>(i) + 1) * 8u);
  }
  // Another writer's bytes stay: the next line follows them.
  std::ofstream(folder / "run.log", std::ios::binary | std::ios::app) << "other\r\n";
  ToLog(10, "after");
  EXPECT_EQ(ReadBytes(folder / "run.log"),
            "Log file start\r\nline 0\r\nline 1\r\nline 2\r\nother\r\nafter\r\n");
}

// The system's code and words for a file or a folder that is not there: on Linux the C library's
// text for errno; on Windows the Win32 code and the system's message (in Wine's words).
#ifdef _WIN32
inline constexpr char kFileNotFound[] = "File not found";
inline constexpr int kFolderNotFoundCode = 3;  // ERROR_PATH_NOT_FOUND
#else
inline constexpr char kFileNotFound[] = "No such file or directory";
inline constexpr int kFolderNotFoundCode = 2;  // ENOENT
#endif

TEST_P(FileLogAppenderTest, ADeletedFileMakesEveryLaterMessageFailWithCode2AndIsNotRecreated) {
  TestFolder folder;
  TFileLog log({10}, folder / "run.log", appender());
  SetLog(&log);
  std::filesystem::remove(folder / "run.log");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      ToLog(10, "lost");
      FAIL() << "no error raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), 2);
      EXPECT_EQ(error.Message(), kFileNotFound);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "run.log"));
}

TEST_F(FileLogTest, CreationInAMissingFolderRaisesTheInOutError) {
  TestFolder folder;
  try {
    TFileLog log({10}, folder / "missing/run.log");
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode(), kFolderNotFoundCode);
  }
}

TEST(RunLogTest, FileNameIsTheLocalStartTimeToTheMillisecond) {
  testing::SetTimeZone("UTC");
  const auto when = std::chrono::system_clock::from_time_t(1797406245) +  // 2026-12-16 07:30:45
                    std::chrono::milliseconds(7);
  // Fourteen digits of date and time, then the milliseconds padded to three, so 7 becomes 007.
  EXPECT_EQ(RunLogFileName(when), "20261216073045007.log");
}

TEST_F(FileLogTest, OpenRunLogCreatesTheLogFolderAndRegistersOnChannel10) {
  TestFolder folder;
  OpenRunLog(folder.Path(), testing::SystemFileAppender());
  ToLog(10, "hello");
  ToLog(0, "not for the file");
  const auto entries = std::filesystem::directory_iterator(folder / "log");
  const auto file = std::filesystem::begin(entries)->path();
  EXPECT_EQ(file.filename().string().size(), 21u);
  EXPECT_EQ(ReadBytes(file.string()), "Log file start\r\nhello\r\n");
}

}  // namespace
}  // namespace quillaven
