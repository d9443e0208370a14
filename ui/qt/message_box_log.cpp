// The Qt drawing of the box sink's boxes, registered as the window library loads.
#include <QApplication>
#include <QMessageBox>

#include <iostream>

#include "logs/message_box_log.h"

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

// Without a window library running yet, the message goes to the standard error stream.
class QtMessageBoxes : public MessageBoxes {
 public:
  void ShowMessageBox(const std::string& caption, const std::string& message,
                      std::int32_t flags) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      std::cerr << caption << ": " << message << '\n';
      return;
    }
    message_ = QString::fromLocal8Bit(message);
    QMessageBox box(IconOf(flags), QString::fromUtf8(caption), message_, QMessageBox::Ok,
                    QApplication::activeWindow());
    box_ = &box;
    box.exec();
    box_ = nullptr;
  }
  void ShowMore(const std::string& line) override {
    if (box_ != nullptr) box_->setText(message_ + "\n\n" + QString::fromLatin1(line));
  }

 private:
  QString message_;
  QMessageBox* box_ = nullptr;
};

QtMessageBoxes boxes;
const int kBoxSinkPosition = SetMessageBoxSink(boxes);

}  // namespace
}  // namespace quillaven
