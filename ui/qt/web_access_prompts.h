// WebAccessPrompts: the window's prompts that ask whether a web page's origin may print, each a
// box of its own with Allow and Deny, named for screen readers by the question it asks.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

#include "endpoint/web_access.h"

namespace quillaven {

class WebAccessPrompts : public QObject, public WebAccessView {
  Q_OBJECT

 public:
  // Boxes open over window; choose takes the person's choice (origin, allowed).
  WebAccessPrompts(QWidget* window, std::function<void(const std::string&, bool)> choose);

  void ShowAccessPrompt(const std::string& origin, const std::string& text) override;
  void CloseAccessPrompt(const std::string& origin) override;

 private:
  QWidget* window_;
  std::function<void(const std::string&, bool)> choose_;
  std::map<std::string, QPointer<QMessageBox>> boxes_;
};

}  // namespace quillaven
