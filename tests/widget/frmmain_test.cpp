// The main window driven by its component names: form, start-up page, settings box and closing.
#include "ui/qt/frmmain.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "app/settings.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "test_folder.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

// Opens the real main window on a fresh test folder and checks its components, its settings boxes
// and what closing does. Open fills the shared settings list before it builds the window, because
// the boxes take their first state from that list; clicks then write back to the same list, where
// the tests read the result. Components are looked up by object name, so a renamed one fails the
// tests that use it.
class MainWindowTest : public testing::WindowLogTest {
 protected:
  std::unique_ptr<TfrmQuillaven> Open(const std::string& settings = "") {
    SettingsList().SetText(settings);
    return platform_.OpenWindow(folder_);
  }
  template <typename T>
  T* Find(QWidget& window, const char* name) {
    // findChild gives null when either the name or the type does not match. The check is an EXPECT
    // because gtest's fatal ASSERT can only be used in functions that return void.
    auto* found = window.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
};

TEST_F(MainWindowTest, FormHasEveryComponentWithItsCaption) {
  auto window = Open();
  EXPECT_EQ(window->objectName(), "frmQuillaven");
  EXPECT_EQ(window->windowTitle(), "Quillaven");
  auto* pages = Find<QTabWidget>(*window, "PageControl1");
  ASSERT_EQ(pages->count(), 3);
  EXPECT_EQ(pages->tabText(0), "Jobs");
  EXPECT_EQ(pages->tabText(1), "Settings");
  EXPECT_EQ(pages->tabText(2), "History");
  EXPECT_EQ(pages->currentWidget()->objectName(), "tshJobs") << "always opens on the Jobs page";
  Find<QAbstractScrollArea>(*window, "pnlJobs");
  EXPECT_EQ(Find<QGroupBox>(*window, "GroupBox1")->title(), "Environment Variables");
  EXPECT_EQ(Find<QPushButton>(*window, "btnSetEnv")->text(), "Install");
  EXPECT_EQ(Find<QPushButton>(*window, "btnDelEnv")->text(), "Uninstall");
  EXPECT_TRUE(Find<QRadioButton>(*window, "rbSystem")->isChecked());
  EXPECT_EQ(Find<QRadioButton>(*window, "rbCurrentUser")->text(), "For Current User");
  EXPECT_TRUE(Find<QPlainTextEdit>(*window, "mmEnv")->isReadOnly());
  EXPECT_EQ(Find<QCheckBox>(*window, "cbMinOnExit")->text(), "Minimize on exit");
  EXPECT_EQ(Find<QLabel>(*window, "lblKeepPrinted")->text(), "Keep printed jobs, days:");
  EXPECT_EQ(Find<QSpinBox>(*window, "seKeepPrinted")->value(), 0);
  Find<QLineEdit>(*window, "edtHistoryFilter");
  EXPECT_EQ(Find<QPushButton>(*window, "btnPrintAgain")->text(), "Print again");
  Find<QTableView>(*window, "lvHistory");
  EXPECT_EQ(window->cmdExit->text(), "Exit");
  EXPECT_EQ(window->Paths().JobsDir, folder_.Path() + "jobs/");
  EXPECT_EQ(window->Paths().AmbrelPath, folder_.Path() + "ambrel");
}

TEST_F(MainWindowTest, EveryControlHasANameForScreenReaders) {
  auto window = Open();
  for (auto* widget : window->findChildren<QWidget*>()) {
    const bool interactive =
        qobject_cast<QAbstractButton*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
        qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QTabWidget*>(widget) ||
        (qobject_cast<QLineEdit*>(widget) &&
         !qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) ||
        qobject_cast<QAbstractSpinBox*>(widget);
    if (!interactive) continue;
    const auto* button = qobject_cast<QAbstractButton*>(widget);
    const QString spoken =
        widget->accessibleName().isEmpty() && button ? button->text() : widget->accessibleName();
    EXPECT_FALSE(spoken.isEmpty()) << widget->objectName().toStdString();
  }
}

TEST_F(MainWindowTest, ATrueSettingTicksTheBoxAndIsWrittenBackAsTrue) {
  // The key matches in any case and both "1" and "true" in any case count as on. Building the
  // window rewrites the line in one form, MiniToExit=true, and leaves a=1 before it as it was.
  for (const char* form : {"minitoexit=TRUE", "MiniToExit=1", "MiniToExit=true"}) {
    auto window = Open(std::string("a=1\n") + form);
    EXPECT_TRUE(window->cbMinOnExit->isChecked()) << form;
    EXPECT_EQ(SettingsList().Text(), "a=1\r\nMiniToExit=true\r\n") << form;
  }
}

TEST_F(MainWindowTest, AFalseSettingLeavesTheBoxAndTheListAlone) {
  // "0", "no", an empty value and a missing key all read as off. Nothing is written back then:
  // "x=1" gains no MiniToExit line, and the text only gets the line end that the list puts after
  // each line.
  for (const char* form : {"MiniToExit=0", "MiniToExit=no", "MiniToExit=", "x=1"}) {
    auto window = Open(form);
    EXPECT_FALSE(window->cbMinOnExit->isChecked()) << form;
    EXPECT_EQ(SettingsList().Text(), std::string(form) + "\r\n") << form;
  }
}

TEST_F(MainWindowTest, ClickingTheBoxChangesTheSettingAtOnce) {
  auto window = Open();
  QTest::mouseClick(window->cbMinOnExit, Qt::LeftButton);
  // The list started empty, so the first click adds the key; the second sets it to "false" rather
  // than taking it out.
  EXPECT_EQ(SettingsList().Value(kMiniToExit), "true");
  QTest::mouseClick(window->cbMinOnExit, Qt::LeftButton);
  EXPECT_EQ(SettingsList().Value(kMiniToExit), "false");
}

// "Watch the jobs folder" and "Print new jobs at once": their captions, their settings read by
// the same rules as "Minimize on exit" and written at each click.
TEST_F(MainWindowTest, TheUnattendedBoxesFollowAndWriteTheirSettings) {
  const struct {
    const char* name;
    const char* caption;
    const char* key;
  } boxes[] = {{"cbWatchJobs", "Watch the jobs folder", kWatchJobs},
               {"cbAutoPrint", "Print new jobs at once", kAutoPrint}};
  for (const auto& box : boxes) {
    // Each box gets a new window and a list holding its own key only. The "1" it starts with is
    // already "true" when the list is read below.
    auto window = Open(std::string(box.key) + "=1");
    auto* check = Find<QCheckBox>(*window, box.name);
    EXPECT_EQ(check->text(), box.caption);
    EXPECT_TRUE(check->isChecked()) << box.key;
    EXPECT_EQ(SettingsList().Value(box.key), "true");
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(SettingsList().Value(box.key), "false");
    EXPECT_GE(check->width(), check->sizeHint().width()) << "the caption is whole";
    EXPECT_GT(check->y(), window->cbMinOnExit->y()) << "below Minimize on exit";
  }
}

TEST_F(MainWindowTest, CloseDecisions) {
  // The window stays only when the box is ticked and Exit was not used: closes equals exit or not
  // minimizeOnExit. Exit thus wins over the setting in the third case.
  const struct {
    bool minimizeOnExit;
    bool exit;
    bool closes;
  } cases[] = {{false, false, true}, {true, false, false}, {true, true, true}, {false, true, true}};
  for (const auto& c : cases) {
    auto window = Open();
    window->cbMinOnExit->setChecked(c.minimizeOnExit);
    window->show();
    if (c.exit)
      window->cmdExit->trigger();
    else
      window->close();
    // Qt still counts a minimised window as visible, so this tells closed from kept, and the check
    // below tells minimised from untouched.
    EXPECT_EQ(window->isVisible(), !c.closes) << c.minimizeOnExit << c.exit;
    if (!c.closes) {
      EXPECT_TRUE(window->isMinimized()) << "no tray here: minimised instead";
    }
  }
}

TEST_F(MainWindowTest, WithoutATrayTheWindowSaysSoInTheLog) {
  auto window = Open();
  // Stops the test on an empty log, as the next line reads its first entry.
  ASSERT_GE(logged_.Count(), 1u);
  EXPECT_EQ(logged_[0].rfind("Cannot Create System Shell Notification Icon", 0), 0u);
}

}  // namespace
}  // namespace quillaven
