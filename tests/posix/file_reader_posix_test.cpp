// Reading small files whole on Linux: what is no regular file, or too long, is refused unread and
// at once; the settings file in such a place starts the run with the defaults.
#include "platform/posix/file_reader_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "app/settings.h"
#include "interfaces/exception.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;
using testing::WriteBytes;

inline constexpr auto kReadBound = std::chrono::seconds(10);

// The places where something other than a regular file stands, each made at path.
struct NoRegularFile {
  const char* what;
  std::function<void(const std::string& path)> make;
};

const NoRegularFile kNoRegularFiles[] = {
    {"a FIFO no one writes",
     [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
    {"a link to /dev/zero",
     [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }},
    {"a link to /dev/null",
     [](const std::string& path) { ASSERT_EQ(symlink("/dev/null", path.c_str()), 0); }},
    {"a folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
    {"a link that leads nowhere",
     [](const std::string& path) { ASSERT_EQ(symlink("/nonexistent/x", path.c_str()), 0); }},
};

// Runs read on a thread of its own and waits for it within the bound; a FIFO it still waits on
// is then given a writer, so the thread can end, and the test fails saying so.
void ExpectEndsWithin(const std::string& path, const std::function<void()>& read,
                      const char* what) {
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(kReadBound) == std::future_status::ready) return done.get();
  ADD_FAILURE() << what << ": the read had not ended after 10 s";
  const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) close(writer);
  done.wait();
}

TEST(FileReaderPosixTest, WhatIsNoRegularFileIsRefusedAtOnce) {
  for (const auto& place : kNoRegularFiles) {
    TestFolder folder;
    const std::string path = folder / "quillaven.cfg";
    place.make(path);
    ExpectEndsWithin(
        path,
        [&] {
          EXPECT_THROW(PosixFileReader().ReadWhole(path, kMaxSettingsFileSize), EFOpenError)
              << place.what;
        },
        place.what);
  }
}

TEST(FileReaderPosixTest, AFileUpToTheBoundIsReadWholeAndALongerOneIsRefused) {
  TestFolder folder;
  const std::string path = folder / "f";
  using namespace std::string_literals;
  const std::string bytes = "a=1\r\n\0b"s;
  WriteBytes(path, bytes);
  EXPECT_EQ(PosixFileReader().ReadWhole(path, bytes.size()), bytes);
  EXPECT_THROW(PosixFileReader().ReadWhole(path, bytes.size() - 1), EFOpenError);
  WriteBytes(path, "");
  EXPECT_EQ(PosixFileReader().ReadWhole(path, 0), "");
  EXPECT_THROW(PosixFileReader().ReadWhole(folder / "missing", 10), EFOpenError);
}

TEST(FileReaderPosixTest, ALinkToARegularFileIsReadAsItsTarget) {
  TestFolder folder;
  WriteBytes(folder / "target", "MiniToExit=1");
  ASSERT_EQ(symlink((folder / "target").c_str(), (folder / "link").c_str()), 0);
  EXPECT_EQ(PosixFileReader().ReadWhole(folder / "link", 100), "MiniToExit=1");
}

// The running instance's start: each such settings file gives the "Cannot open file" line and the
// first run's defaults, without waiting.
class SettingsInPlaceOfAFileTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }
  StringList logged_;
  TStringsLog log_{{10}, logged_};
};

TEST_F(SettingsInPlaceOfAFileTest, StartsWithTheDefaultsAndSaysItCannotOpenTheFile) {
  for (const auto& place : kNoRegularFiles) {
    TestFolder folder;
    const std::string path = SettingsFilePath(folder.Path());
    place.make(path);
    SettingsList().SetValue(kMiniToExit, "true");
    logged_.Clear();
    ExpectEndsWithin(
        path, [&] { LoadSettings(path, PosixFileReader()); }, place.what);
    EXPECT_EQ(SettingsList().Count(), 0u) << place.what;
    ASSERT_EQ(logged_.Count(), 1u) << place.what;
    EXPECT_EQ(logged_[0], "Cannot open file " + path) << place.what;
  }
}

}  // namespace
}  // namespace quillaven
