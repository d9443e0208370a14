// The control sinks: a message becomes a control's caption or a status-bar panel's text.
#include "ui/qt/control_logs.h"

#include <QAbstractButton>

namespace quillaven {

void TCaptionLog::InternalToLog(std::uint8_t, const std::string& message) {
  if (!Control) return;
  const QString text = QString::fromLocal8Bit(message);
  if (auto* label = qobject_cast<QLabel*>(Control.data()))
    label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(Control.data()))
    button->setText(text);
  else
    Control->setWindowTitle(text);
}

void TStatusBarLog::InternalToLog(std::uint8_t, const std::string& message) {
  const QString text = QString::fromLocal8Bit(message);
  if (Panel && Panel->text() != text) Panel->setText(text);
}

}  // namespace quillaven
