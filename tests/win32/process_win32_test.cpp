// What the start-up report reads of the process, against Wine's real process and file system: the
// executable's path, the inherited environment, and the working folders.
#include <windows.h>

#include <gtest/gtest.h>

#include "envsetup/startup_diagnostics.h"
#include "platform/win32/directories_win32.h"
#include "platform/win32/executable_path_win32.h"
#include "platform/win32/process_environment_win32.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;

TEST(ExecutablePathTest, IsTheFullPathOfTheRunningProgramAndItsFolderEndsInABackslash) {
  const std::string path = ExecutablePath();
  // Skips the drive letter and wants ":\" after it, so a relative path fails.
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;
  const std::string name = "\\quillaven_win32_tests.exe";
  // A shorter path would make the unsigned subtraction below wrap and substr throw.
  ASSERT_GT(path.size(), name.size());
  EXPECT_EQ(path.substr(path.size() - name.size()), name) << path;
  // The + 1 keeps the backslash that name begins with: "C:\t" and the 26 characters of name make
  // 30, and 30 - 26 + 1 = 5 leaves "C:\t\".
  EXPECT_EQ(ExecutableFolder(), path.substr(0, path.size() - name.size() + 1));
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ProcessEnvironmentTest, HoldsWhatThisProcessHoldsAsNameEqualsValue) {
  // The value holds a "=" of its own, so only a split at the first one gives it back whole.
  ASSERT_TRUE(SetEnvironmentVariableA("QUILLAVEN_TEST_VALUE", "C:\\a b\\=c"));
  const auto variables = Win32ProcessEnvironment().Variables();
  // The variable can go before the checks, which read the copy taken above.
  SetEnvironmentVariableA("QUILLAVEN_TEST_VALUE", nullptr);
  // Asked for in lower case though set in upper: Windows ignores case in variable names.
  EXPECT_EQ(InheritedValue(variables, "quillaven_test_value"), "C:\\a b\\=c");
  EXPECT_EQ(InheritedValue(variables, "QUILLAVEN_NOT_SET"), "");
}

TEST(DirectoriesTest, AFolderExistsAFileIsNoFolderAndCreationMakesOneLevel) {
  TestFolder folder;
  Win32Directories directories;
  const std::string jobs = folder / "jobs\\";
  EXPECT_FALSE(directories.DirectoryExists(jobs));
  EXPECT_TRUE(directories.CreateDir(jobs));
  EXPECT_TRUE(directories.DirectoryExists(jobs));
  EXPECT_FALSE(directories.CreateDir(jobs)) << "created twice";
  // The parent "a" does not exist, and CreateDir must not make it on the way.
  EXPECT_FALSE(directories.CreateDir(folder / "a\\b\\")) << "created two levels";
  // A file holding the name makes both answers false: it is no folder, and none can be made there.
  testing::WriteBytes(folder / "temp", "in the way");
  EXPECT_FALSE(directories.DirectoryExists(folder / "temp\\"));
  EXPECT_FALSE(directories.CreateDir(folder / "temp\\"));
}

}  // namespace
}  // namespace quillaven
