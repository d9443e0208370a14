// WebAccessPrompts: a box that does not block the window, closed by its buttons or by the model.
#include "ui/qt/web_access_prompts.h"

#include <QAbstractButton>
#include <QPushButton>

namespace quillaven {

WebAccessPrompts::WebAccessPrompts(QWidget* window,
                                   std::function<void(const std::string&, bool)> choose)
    : QObject(window), window_(window), choose_(std::move(choose)) {}

void WebAccessPrompts::ShowAccessPrompt(const std::string& origin, const std::string& text) {
  auto* box = new QMessageBox(window_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setObjectName("WebAccessPrompt");
  box->setWindowTitle("Quillaven");
  box->setIcon(QMessageBox::Question);
  box->setText(QString::fromStdString(text));
  box->setAccessibleName(QString::fromStdString(text));
  QPushButton* allow = box->addButton("Allow", QMessageBox::AcceptRole);
  QPushButton* deny = box->addButton("Deny", QMessageBox::RejectRole);
  allow->setAccessibleName("Allow");
  deny->setAccessibleName("Deny");
  box->setDefaultButton(deny);
  box->setEscapeButton(deny);
  box->setModal(false);
  connect(box, &QMessageBox::buttonClicked, this,
          [this, origin, allow](QAbstractButton* button) { choose_(origin, button == allow); });
  boxes_[origin] = box;
  box->show();
}

void WebAccessPrompts::CloseAccessPrompt(const std::string& origin) {
  const auto found = boxes_.find(origin);
  if (found == boxes_.end()) return;
  if (found->second) found->second->close();
  boxes_.erase(found);
}

}  // namespace quillaven
