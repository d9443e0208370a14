// TMessageBoxLog, and the box sink every run has on channels 0 to 5 from the moment the window
// library is loaded.
#include "ui/qt/message_box_log.h"

#include <QApplication>
#include <QMessageBox>

#include <iostream>

#include "logs/ulogs.h"

namespace quillaven {
namespace {

// Win32 style bits of the flags that pick the icon.
QMessageBox::Icon IconOf(std::int32_t flags) {
  switch (flags & 0xF0) {
    case 0x10:
      return QMessageBox::Critical;
    case 0x20:
      return QMessageBox::Question;
    case 0x30:
      return QMessageBox::Warning;
    case 0x40:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

const int kBoxSinkPosition =
    SetLog(new TMessageBoxLog({0, 1, 2, 3, 4, 5}, "Ошибка инициализации", 0));

}  // namespace

void TMessageBoxLog::InternalToLog(std::uint8_t, const std::string& message) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::cerr << Caption << ": " << message << '\n';
    return;
  }
  QMessageBox box(IconOf(Flags), QString::fromUtf8(Caption), QString::fromLocal8Bit(message),
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

}  // namespace quillaven
