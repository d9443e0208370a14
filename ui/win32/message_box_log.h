// TMessageBoxLog: a sink that shows each message in a modal message box.
#pragma once

#include <cstdint>
#include <string>

#include "logs/tlog.h"

namespace quillaven {

class TMessageBoxLog : public TLog {
 public:
  // caption is UTF-8; flags are MessageBox's style bits (0: one OK button, no icon).
  TMessageBoxLog(TChannels channels, std::string caption, std::int32_t flags)
      : TLog(channels), Caption(std::move(caption)), Flags(flags) {}

 protected:
  // Shows the box and returns when the user has closed it; the answer is ignored.
  void InternalToLog(std::uint8_t channel, const std::string& message) override;

 private:
  std::string Caption;
  std::int32_t Flags;
};

// Where the box sink every run has on channels 0 to 5 stands in the log registry; it is
// registered as the program loads.
int MessageBoxSinkPosition();

}  // namespace quillaven
