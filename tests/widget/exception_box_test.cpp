// The standard exception box: its title, icon and text, and a text too long to show whole.
#include "ui/qt/exception_box.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <string>

#include "interfaces/exception.h"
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

}  // namespace
}  // namespace quillaven
