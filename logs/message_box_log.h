// TMessageBoxLog: a sink that shows each message in a modal message box, which the front end
// draws, one box at a time (BoxGate); and the box sink every run has on channels 0 to 5.
#pragma once

#include <cstdint>
#include <string>

#include "logs/tlog.h"

namespace quillaven {

// Draws a box for TMessageBoxLog.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Shows message (in the system's 8-bit code page) in a modal box titled caption (UTF-8), with
  // the icon and buttons of flags (MessageBox's style bits; 0: one OK button, no icon); returns
  // once the user has closed it. The answer is ignored.
  virtual void ShowMessageBox(const std::string& caption, const std::string& message,
                              std::int32_t flags) = 0;
  // Shows line (ASCII) beneath the message of the box ShowMessageBox has open, in place of the
  // line given before; nothing when no box is open.
  virtual void ShowMore(const std::string& line) = 0;
};

class TMessageBoxLog : public TLog {
 public:
  TMessageBoxLog(TChannels channels, std::string caption, std::int32_t flags, MessageBoxes& boxes)
      : TLog(channels), caption_(std::move(caption)), flags_(flags), boxes_(boxes) {}

 protected:
  // Shows message in a box, or counts it on the box that is open (BoxGate).
  void InternalToLog(std::uint8_t, const std::string& message) override;

 private:
  std::string caption_;
  std::int32_t flags_;
  MessageBoxes& boxes_;
};

// Registers the box sink every run has, on channels 0 to 5, drawn by boxes (which lives as long
// as the program); its place in the log registry. Each front end calls it as it loads.
int SetMessageBoxSink(MessageBoxes& boxes);

}  // namespace quillaven
