// The standard exception box: its title, icon and text, and a text too long to show whole.
#include "ui/qt/exception_box.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <algorithm>
#include <string>

#include "interfaces/exception.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "logs/ulogs.h"
#include "modal_boxes.h"

namespace quillaven {
namespace {

using testing::BoxesDuring;

std::vector<testing::SeenBox> BoxFor(const std::string& message) {
  return BoxesDuring([&] { ShowExceptionBox(std::make_exception_ptr(Exception(message))); });
}

TEST(ExceptionBoxTest, ShowsTheMessageWithItsFullStopUnderTheProgramsTitle) {
  const auto boxes = BoxFor("Cannot open file /a/b.job");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Cannot open file /a/b.job.");
  EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes[0].title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
}

// A message naming the longest path a hand-off carries shows whole; a far longer one shows its
// two ends, and the box stays on the screen.
TEST(ExceptionBoxTest, AMessageTooLongToShowWholeShowsItsTwoEnds) {
  const std::string longestPath = "/" + std::string(4094, 'p') + "j";
  auto boxes = BoxFor("Cannot open file " + longestPath);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.toStdString(), "Cannot open file " + longestPath + ".");

  const std::string huge = "head" + std::string(20'000'000, 'x') + "\xC3\xA9tail";
  boxes = BoxFor(huge);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_LE(boxes[0].text.size(), 4200);
  EXPECT_TRUE(boxes[0].text.startsWith("headxxx"));
  EXPECT_TRUE(boxes[0].text.endsWith(QString::fromUtf8("xx\xC3\xA9tail.")));
  EXPECT_TRUE(boxes[0].text.contains(QChar(0x2026)));
}

using ExceptionBoxLogTest = testing::NamedLogTest;

// The message boxes on the screen.
int BoxesShown() {
  int shown = 0;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) ++shown;
  return shown;
}

// Errors that come while the box is open (the hand-offs of a missing ticket, say) open no box of
// their own: each is a line of the run log, and the open box says how many came. The next error
// after it has closed has a box of its own again, by the first box's rule.
TEST_F(ExceptionBoxLogTest, ErrorsWhileTheBoxIsOpenAreCountedOnItAndLogged) {
  StringList runLog;
  TStringsLog sink({kLogChannel}, runLog);
  Register(sink);
  constexpr int kMore = 300;
  int mostShown = 0;
  bool failed = false;
  const auto boxes = BoxesDuring([&] {
    QTimer::singleShot(0, [&] {
      failed = true;
      for (int i = 0; i < kMore; ++i) {
        ShowExceptionBox(
            std::make_exception_ptr(EFOpenError("/jobs/missing " + std::to_string(i) + ".job")));
        mostShown = std::max(mostShown, BoxesShown());
      }
    });
    ShowExceptionBox(std::make_exception_ptr(EFOpenError("/jobs/first.job")));
  });
  ASSERT_TRUE(failed);
  EXPECT_EQ(mostShown, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QString("Cannot open file /jobs/first.job.\n\n") +
                               QString::number(kMore) +
                               " more errors came while this box was open (see the run log).");
  ASSERT_EQ(runLog.Count(), static_cast<std::size_t>(kMore));
  for (int i = 0; i < kMore; ++i)
    EXPECT_EQ(runLog[i], "Error not shown, a box is open: Cannot open file /jobs/missing " +
                             std::to_string(i) + ".job.");

  const auto next = BoxFor("Cannot open file /jobs/next.job");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].text, "Cannot open file /jobs/next.job.");
  EXPECT_EQ(runLog.Count(), static_cast<std::size_t>(kMore));
}

}  // namespace
}  // namespace quillaven
