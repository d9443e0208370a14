// The Settings page's installer, driven through the window: the memo, Install for the current user,
// Uninstall, and a value the stores cannot hold.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/settings.h"
#include "interfaces/exception.h"
#include "log_registry.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

// Checks the installer end to end: each test opens a real main window, presses its buttons and
// reads back the file the per-user store leaves below config_. XDG_CONFIG_HOME has to point there
// before the window opens, so SetUp sets it and TearDown takes it back for the tests that follow.
// folder_ or a folder of the test's own stands for the program's place, from which the expected
// values are built.
class SettingsPageTest : public testing::NamedLogTest {
 protected:
  void SetUp() override {
    SettingsList().Clear();
    // The 1 overwrites a value the environment already has, so a developer's own configuration is
    // not touched.
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    NamedLogTest::TearDown();
  }
  std::string UserFile() const { return config_ / "environment.d/61-quillaven.conf"; }

  testing::TestFolder folder_, config_;
  testing::WindowPlatform platform_;
};

TEST_F(SettingsPageTest, TheMemoShowsWhatInstallWritesAndNeverChanges) {
  auto window = platform_.OpenWindow(folder_);
  const QString memo = window->mmEnv->toPlainText();
  const QStringList lines = memo.split('\n');
  // ASSERT ends the test here, as the indexes up to 8 below would run past a shorter list.
  ASSERT_EQ(lines.size(), 9);
  EXPECT_EQ(lines[0], "Set Environment Variables:");
  EXPECT_EQ(lines[1], QString(62, '-'));
  EXPECT_EQ(lines[2], "QUILLAVEN\t= " + QString::fromStdString(folder_ / "quillaven"));
  EXPECT_EQ(lines[5], "AMBREL_TEMP\t= " + QString::fromStdString(folder_ / "temp/"));
  EXPECT_EQ(lines[6], "AMBREL\t\t= " + QString::fromStdString(folder_ / "ambrel"));
  EXPECT_EQ(lines[8], "After installation, restart the applications using corvinth.");
  window->rbCurrentUser->setChecked(true);
  window->btnSetEnvClick();
  window->btnDelEnvClick();
  EXPECT_EQ(window->mmEnv->toPlainText(), memo);
}

TEST_F(SettingsPageTest, InstallForTheCurrentUserThenUninstall) {
  auto window = platform_.OpenWindow(folder_);
  QTest::mouseClick(window->rbCurrentUser, Qt::LeftButton);
  ASSERT_TRUE(window->rbCurrentUser->isChecked());
  QTest::mouseClick(window->btnSetEnv, Qt::LeftButton);
  const std::string written = testing::ReadBytes(UserFile());
  EXPECT_NE(written.find("QUILLAVENJOBS=\"" + (folder_ / "jobs/") + "\""), std::string::npos)
      << written;
  QTest::mouseClick(window->btnDelEnv, Qt::LeftButton);
  EXPECT_EQ(testing::ReadBytes(UserFile()).find("QUILLAVEN"), std::string::npos);
}

TEST_F(SettingsPageTest, AValueTheStoresCannotHoldStopsInstallWithTheError) {
  testing::TestFolder parent;
  const std::string odd = parent / "line\nbreak/";
  std::filesystem::create_directories(odd + "jobs");
  auto window = std::make_unique<TfrmQuillaven>(odd + "quillaven", platform_.Services());
  window->rbCurrentUser->setChecked(true);
  // The handler is called directly, so the exception comes straight up to the catch and does not
  // pass through Qt's event delivery.
  try {
    window->btnSetEnvClick();
    FAIL() << "installed";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Failed to set data for 'QUILLAVEN'");
  }
  // A refused value must not leave a half-done install behind in the file.
  EXPECT_EQ(testing::ReadBytes(UserFile()).find("QUILLAVEN"), std::string::npos);
}

}  // namespace
}  // namespace quillaven
