// TStatusBarLog: a sink that shows each message in one panel of a status bar.
#pragma once

#include <QLabel>
#include <QPointer>

#include "logs/tlog.h"

namespace quillaven {

class TStatusBarLog : public TLog {
 public:
  // panel is a label placed in a status bar; not owned.
  TStatusBarLog(TChannels channels, QLabel* panel) : TLog(channels), Panel(panel) {}

 protected:
  // Sets the panel's text; it repaints only when the text changes.
  void InternalToLog(std::uint8_t, const std::string& message) override {
    const QString text = QString::fromLocal8Bit(message);
    if (Panel && Panel->text() != text) Panel->setText(text);
  }

 private:
  QPointer<QLabel> Panel;
};

}  // namespace quillaven
