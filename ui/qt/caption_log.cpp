// TCaptionLog: a label's or button's text, or a window's title for other controls.
#include "ui/qt/caption_log.h"

#include <QAbstractButton>
#include <QLabel>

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

}  // namespace quillaven
