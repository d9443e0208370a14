// ShowExceptionBox: the one place that shows an error to the user.
#include "app/exception_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <iostream>

#include "platform/exception.h"

namespace quillaven {
namespace {

std::string MessageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const Exception& exception) {
    return exception.Message();
  } catch (...) {
    return std::string();
  }
}

}  // namespace

void ShowExceptionBox(std::exception_ptr error) {
  const std::string text = ExceptionBoxText(MessageOf(error));
  const QString title = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  // The box's text also goes to standard error, for whoever started the program from a shell.
  std::cerr << title.toStdString() << ": " << text << std::endl;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QMessageBox box(QMessageBox::Critical, title, QString::fromLocal8Bit(text), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setObjectName("ExceptionBox");
  box.exec();
}

}  // namespace quillaven
