// TCaptionLog and TStatusBarLog: the sinks that show each message in a control of the window, kept
// together as they differ only in the control they write to.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "logs/tlog.h"

namespace quillaven {

// A sink that puts each message into a control's caption.
class TCaptionLog : public TLog {
 public:
  // control is not owned; it must outlive the registration.
  TCaptionLog(TChannels channels, QWidget* control) : TLog(channels), Control(control) {}

 protected:
  // Sets a label's or button's text, or the window title of any other control.
  void InternalToLog(std::uint8_t channel, const std::string& message) override;

 private:
  QPointer<QWidget> Control;
};

// A sink that shows each message in one panel of a status bar.
class TStatusBarLog : public TLog {
 public:
  // panel is a label placed in a status bar; not owned.
  TStatusBarLog(TChannels channels, QLabel* panel) : TLog(channels), Panel(panel) {}

 protected:
  // Sets the panel's text; it repaints only when the text changes.
  void InternalToLog(std::uint8_t channel, const std::string& message) override;

 private:
  QPointer<QLabel> Panel;
};

}  // namespace quillaven
