// Every caption of the main window and its job panels whole on screen, at the desktop's default
// font (DejaVu Sans 9 pt at 96 dpi) and at a larger application font: each visible label's, check
// box's, radio button's and button's text fits its box, on the Jobs, Settings and History pages,,
// and each box lies inside its parent.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "scripted_print_service.h"
#include "ui/qt/frmjobframe.h"
#include "wait_until.h"
#include "window_fixture.h"

namespace quillaven {
namespace {

using testing::WriteBytes;

// Where a button-like control draws its text: the style's contents rectangle.
QRect ButtonTextBox(QAbstractButton* button) {
  // initFrom takes over the widget's state, rectangle and font metrics but not its text, which is
  // therefore set by hand. For a check box or radio button the style leaves out the indicator and
  // its spacing.
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  if (qobject_cast<QCheckBox*>(button))
    return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
  if (qobject_cast<QRadioButton*>(button))
    return button->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
  // Any other button is taken to lose only its frame on each side: with a frame of 2, a button of
  // 80x25 has 76x21 left for its text.
  const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
  return button->rect().adjusted(frame, frame, -frame, -frame);
}

QRect LabelTextBox(QLabel* label) {
  // contentsRect already leaves out the label's frame, but the label's own margin is a separate
  // property and is taken off here.
  const int margin = label->margin();
  return label->contentsRect().adjusted(margin, margin, -margin, -margin);
}

// What is wrong with how widget shows its text; empty when it shows it whole.
std::string TextProblem(QWidget* widget, const QString& text, const QRect& box, bool wraps) {
  const QFontMetrics metrics = widget->fontMetrics();
  // Wrapped text is laid out in the box's width with practically endless height, so too much text
  // shows up as a height above the box's. One word wider than the box still shows up in the width.
  // Unwrapped text needs its full advance and one line of the font.
  const QRect needed =
      wraps ? metrics.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, text)
            : QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
  if (needed.width() <= box.width() && needed.height() <= box.height()) return {};
  return "\"" + text.toStdString() + "\" needs " + std::to_string(needed.width()) + "x" +
         std::to_string(needed.height()) + ", has " + std::to_string(box.width()) + "x" +
         std::to_string(box.height());
}

// Joins both findings, a cut text and a box outside the parent, with "; ". The widget must have a
// parent, which holds for what CutCaptions passes in, as it takes children only.
std::string Problem(QWidget* widget) {
  std::string problem;
  if (auto* label = qobject_cast<QLabel*>(widget))
    problem = TextProblem(label, label->text(), LabelTextBox(label), label->wordWrap());
  else if (auto* button = qobject_cast<QAbstractButton*>(widget))
    problem = TextProblem(button, button->text(), ButtonTextBox(button), false);
  // A child's geometry is in its parent's coordinates, so the parent's rectangle starts at 0,0
  // here whatever its place on screen.
  const QRect inParent(QPoint(0, 0), widget->parentWidget()->size());
  if (!inParent.contains(widget->geometry())) {
    const QRect g = widget->geometry();
    problem += (problem.empty() ? "" : "; ") + std::string("box ") + std::to_string(g.x()) + "," +
               std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
               std::to_string(g.height()) + " outside its parent's " +
               std::to_string(inParent.width()) + "x" + std::to_string(inParent.height());
  }
  return problem;
}

// Every visible captioned control below top whose text or box is cut, with what is wrong.
std::vector<std::string> CutCaptions(QWidget& top) {
  std::vector<std::string> cut;
  for (auto* widget : top.findChildren<QWidget*>()) {
    // Controls on a tab page that is not current are not visible and drop out here, so each page
    // has to be brought up before it is checked. A child that is a window has screen coordinates,
    // which cannot be compared with its parent's size.
    if (!widget->isVisible() || widget->isWindow()) continue;
    if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget)) continue;
    const std::string problem = Problem(widget);
    if (!problem.empty()) cut.push_back(widget->objectName().toStdString() + ": " + problem);
  }
  return cut;
}

// The parameter is the application font's size in points.
class CaptionsTest : public testing::WindowLogTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    WindowLogTest::SetUp();
    // The font belongs to the whole application: it is kept for TearDown to put back, and the new
    // one is set before a window is built so that the layout starts from it.
    font_ = QApplication::font();
    QApplication::setFont(QFont("DejaVu Sans", GetParam()));
    std::filesystem::create_directories(folder_ / "jobs");
  }
  void TearDown() override {
    QApplication::setFont(font_);
    WindowLogTest::TearDown();
  }
  void Ticket(const std::string& name, const std::string& lines) {
    // The ticket is named after its data file, "big" giving "big.job", and its first line points
    // to that file by its full path.
    WriteBytes(folder_ / ("jobs/" + name), "data");
    WriteBytes(folder_ / ("jobs/" + name + ".job"),
               "file=" + (folder_ / ("jobs/" + name)) + "\n" + lines);
  }

  QFont font_;
};

TEST_P(CaptionsTest, EveryCaptionIsWholeOnEveryPage) {
  ASSERT_EQ(QApplication::primaryScreen()->logicalDotsPerInch(), 96);
  ASSERT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans") << "fonts-dejavu-core";
  Ticket("big", "name=Big gaps, quick jobs\nprinter=Zebra_gq\ncopies=12");
  Ticket("small", "name=Small\nprinter=receipts\n");
  auto window = platform_.OpenWindow(folder_);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_EQ(window->JobPanels().size(), 2);
  const auto panels = window->JobPanels();
  const QString checking = panels[0]->lbPrinterState->text();
  ASSERT_TRUE(testing::WaitUntil([&] {
    return std::all_of(panels.begin(), panels.end(),
                       [&](TfrmJobs* panel) { return panel->lbPrinterState->text() != checking; });
  })) << "the printer state never came";
  QApplication::processEvents();
  EXPECT_EQ(CutCaptions(*window), std::vector<std::string>()) << "Jobs page";
  window->PageControl1->setCurrentWidget(window->TabSheet2);
  QApplication::processEvents();
  EXPECT_EQ(CutCaptions(*window), std::vector<std::string>()) << "Settings page";
  window->PageControl1->setCurrentWidget(window->tshHistory);
  QApplication::processEvents();
  EXPECT_EQ(CutCaptions(*window), std::vector<std::string>()) << "History page";
}

// The suffix names the two runs "9pt" and "12pt" in the test report.
INSTANTIATE_TEST_SUITE_P(DefaultAndLargerFont, CaptionsTest, ::testing::Values(9, 12),
                         [](const auto& info) { return std::to_string(info.param) + "pt"; });

}  // namespace
}  // namespace quillaven
