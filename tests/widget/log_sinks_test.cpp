// The window-side sinks: the message box every run has on channels 0 to 5, captions and status
// panels.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "log_registry.h"
#include "logs/strings_log.h"
#include "logs/ulogs.h"
#include "modal_boxes.h"
#include "ui/qt/control_logs.h"

namespace quillaven {
namespace {

using testing::BoxesDuring;
using WindowSinkTest = testing::NamedLogTest;

// The box sink comes with the window library, before any sink of the test.
TEST_F(WindowSinkTest, ChannelsZeroToFiveShowABoxTheRunLogChannelDoesNot) {
  StringList fileLines;
  TStringsLog runLog({kLogChannel}, fileLines);
  Register(runLog);
  const auto boxes = BoxesDuring([] {
    ToLog(kLogChannel, "to the run log");
    ToLog(3, "to the screen");
    ToLog(6, "nowhere");
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, QString::fromUtf8("Ошибка инициализации"));
  EXPECT_EQ(boxes[0].text, "to the screen");
  EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
  ASSERT_EQ(fileLines.Count(), 1u);
  EXPECT_EQ(fileLines[0], "to the run log");
}

TEST_F(WindowSinkTest, CaptionAndStatusPanelShowTheLatestMessage) {
  QLabel label, panel;
  QPushButton button;
  TCaptionLog labelCaption({20}, &label), buttonCaption({20}, &button);
  TStatusBarLog status({21}, &panel);
  Register(labelCaption);
  Register(buttonCaption);
  Register(status);
  ToLog(20, "first");
  ToLog(20, "second");
  ToLog(21, "status");
  EXPECT_EQ(label.text(), "second");
  EXPECT_EQ(button.text(), "second");
  EXPECT_EQ(panel.text(), "status");
}

}  // namespace
}  // namespace quillaven
