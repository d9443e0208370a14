// FittedSize: a push button needs its caption plus the style's margins and frame; every other
// control says what it needs through its size hint.
#include "ui/qt/form_controls.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace quillaven {
namespace {

// A push button's own hint has a minimum width for looks, which would widen the designed buttons
// even where their captions fit.
QSize ButtonNeeds(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  const QStyle* style = button->style();
  const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
  const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
  const QFontMetrics metrics = button->fontMetrics();
  return {metrics.horizontalAdvance(button->text()) + margin + frame,
          metrics.height() + margin + frame};
}

}  // namespace

QSize FittedSize(const QWidget* control, QSize designed) {
  if (const auto* button = qobject_cast<const QPushButton*>(control))
    return designed.expandedTo(ButtonNeeds(button));
  return designed.expandedTo(control->sizeHint());
}

}  // namespace quillaven
