// The settings file's load, save and MiniToExit rules.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "log_registry.h"
#include "logs/strings_log.h"
#include "system_services.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::ReadBytes;
using testing::TestFolder;
using testing::WriteBytes;

class SettingsTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }
  std::string Load(const std::string& bytes) {
    WriteBytes(path_, bytes);
    LoadSettings(path_, reader_);
    return path_;
  }
  std::string SavedBytes() {
    SaveSettings(path_, files_);
    return ReadBytes(path_);
  }

  TestFolder folder_;
  const FileReplacer& files_ = testing::SystemFileReplacer();
  const FileReader& reader_ = testing::SystemFileReader();
  std::string path_ = SettingsFilePath(folder_.Path());
  StringList logged_;
  TStringsLog log_{{10}, logged_};
};

TEST_F(SettingsTest, AMissingFileLogsCannotOpenAndSavesAnEmptyFile) {
  LoadSettings(path_, reader_);
  ASSERT_EQ(logged_.Count(), 1u);
  EXPECT_EQ(logged_[0], "Cannot open file " + folder_.Path() + "quillaven.cfg");
  EXPECT_FALSE(MiniToExitValue());
  EXPECT_EQ(SavedBytes(), "");
}

// The first matching line decides, so false followed by true reads as false. With blanks around
// the equals sign the name is "MiniToExit " and does not match.
TEST_F(SettingsTest, MiniToExitForms) {
  const struct {
    const char* file;
    bool value;
  } cases[] = {
      {"MiniToExit=true", true},
      {"minitoexit=TRUE", true},
      {"MiniToExit=1", true},
      {"MiniToExit=0", false},
      {"MiniToExit=yes", false},
      {"MiniToExit=", false},
      {"MiniToExit = true", false},
      {"", false},
      {"MiniToExit=false\nMiniToExit=true", false},
  };
  for (const auto& c : cases) {
    Load(c.file);
    EXPECT_EQ(MiniToExitValue(), c.value) << c.file;
  }
  EXPECT_TRUE(logged_.Count() == 0);
}

TEST_F(SettingsTest, SettingTrueReplacesTheFirstMatchingLineInItsPlace) {
  // The first match sits on the second line in another spelling. Setting it rewrites the whole
  // line, name included, while the later duplicate keeps its 0.
  Load("a=1\nminitoexit=TRUE\nMiniToExit=0\nno equals\n\nz=2");
  SetMiniToExit(MiniToExitValue());
  EXPECT_EQ(SavedBytes(), "a=1\r\nMiniToExit=true\r\nMiniToExit=0\r\nno equals\r\n\r\nz=2\r\n");
}

TEST_F(SettingsTest, ANameWithABlankDoesNotMatchSoTickingAppends) {
  Load("MiniToExit = true");
  SetMiniToExit(true);
  EXPECT_EQ(SavedBytes(), "MiniToExit = true\r\nMiniToExit=true\r\n");
}

TEST_F(SettingsTest, TextAfterANulByteIsGoneAfterSaving) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes behind the NUL, which a plain literal would lose on its way into
  // a std::string.
  Load("MiniToExit=0\r\nx=1\0MiniToExit=1\r\n"s);
  EXPECT_EQ(SavedBytes(), "MiniToExit=0\r\nx=1\r\n");
}

TEST_F(SettingsTest, GarbageLoadsByTheRulesAndSavesBack) {
  std::string garbage;
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 7919) % 255 + 1);
  Load(garbage + std::string(300000, 'L'));
  SaveSettings(path_, files_);
  LoadSettings(path_, reader_);
  EXPECT_FALSE(MiniToExitValue());
  EXPECT_EQ(logged_.Count(), 0u);
}

// A settings file is a few short lines: one longer than the bound is not read at all, and the run
// starts as a first run does, as it does where a folder stands in the file's place.
TEST_F(SettingsTest, AFileLongerThanTheBoundOrAFolderIsNotReadAndGivesTheDefaults) {
  const std::string atTheBound = "MiniToExit=1\r\n" + std::string(kMaxSettingsFileSize - 14, 'x');
  ASSERT_EQ(atTheBound.size(), kMaxSettingsFileSize);
  Load(atTheBound);
  EXPECT_TRUE(MiniToExitValue()) << "a file of the bound's length is read";
  EXPECT_EQ(logged_.Count(), 0u);

  Load(atTheBound + "x");
  EXPECT_FALSE(MiniToExitValue()) << "a byte more is not read";
  EXPECT_EQ(SettingsList().Count(), 0u);
  ASSERT_EQ(logged_.Count(), 1u);
  EXPECT_EQ(logged_[0], "Cannot open file " + path_);

  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  logged_.Clear();
  LoadSettings(path_, reader_);
  EXPECT_EQ(SettingsList().Count(), 0u);
  ASSERT_EQ(logged_.Count(), 1u);
  EXPECT_EQ(logged_[0], "Cannot open file " + path_);
}

}  // namespace
}  // namespace quillaven
