// ShowExceptionBox: the one place that shows an error to the user.
#include "ui/qt/exception_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <iostream>
#include <utility>

#include "interfaces/exception.h"
#include "logs/box_gate.h"

namespace quillaven {
namespace {

// The longest text the box shows: a message that names a path as long as the system allows
// (4096 bytes) shows whole. A longer one is shortened in its middle, so the box stays quick to lay
// out and on the screen; standard error still gets all of it.
inline constexpr qsizetype kMaxBoxText = 4200;

// text decoded from the system's character set and bounded; of a very long text only its two
// ends are decoded.
QString Bounded(const std::string& bytes) {
  constexpr std::size_t kEnd = 4 * kMaxBoxText;  // bytes enough for kMaxBoxText characters
  const QString text = bytes.size() <= 2 * kEnd
                           ? QString::fromLocal8Bit(bytes)
                           : QString::fromLocal8Bit(bytes.substr(0, kEnd)) +
                                 QString::fromLocal8Bit(bytes.substr(bytes.size() - kEnd));
  if (text.size() <= kMaxBoxText) return text;
  qsizetype head = (kMaxBoxText - 1) / 2;
  qsizetype tail = kMaxBoxText - 1 - head;
  if (text[head - 1].isHighSurrogate()) --head;  // never half a character
  if (text[text.size() - tail].isLowSurrogate()) --tail;
  return text.left(head) + QChar(0x2026) + text.right(tail);
}

// The box as the gate shows it: the error's text, and beneath it the count of those that came
// while it was open.
class QtExceptionBox : public BoxView {
 public:
  explicit QtExceptionBox(QString title) : title_(std::move(title)) {}
  void ShowModal(const std::string& text) override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    text_ = Bounded(text);
    QMessageBox box(QMessageBox::Critical, title_, text_, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName("ExceptionBox");
    box_ = &box;
    box.exec();
    box_ = nullptr;
  }
  void ShowMore(const std::string& line) override {
    if (box_ != nullptr) box_->setText(text_ + "\n\n" + QString::fromLocal8Bit(line));
  }

 private:
  QString title_, text_;
  QMessageBox* box_ = nullptr;
};

}  // namespace

void ShowExceptionBox(std::exception_ptr error) {
  const std::string text = ExceptionBoxText(ExceptionMessage(error));
  const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  // Every error's text also goes to standard error, for whoever started the program from a shell,
  // also one that is only counted on a box already open.
  std::cerr << title.toStdString() << ": " << text << std::endl;
  QtExceptionBox box(title);
  ErrorBoxes().Show(box, text);
}

}  // namespace quillaven
