// Catching the modal boxes an action opens: each is recorded, then closed with OK.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>

namespace quillaven::testing {

struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs action and records, then closes with OK, every modal box it opens.
inline std::vector<SeenBox> BoxesDuring(const std::function<void()>& action) {
  std::vector<SeenBox> seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen.push_back({box->windowTitle(), box->text(), box->icon()});
      box->button(QMessageBox::Ok)->click();
    }
  });
  poll.start(10);
  action();
  return seen;
}

}  // namespace quillaven::testing
