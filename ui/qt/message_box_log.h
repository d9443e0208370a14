// TMessageBoxLog: a sink that shows each message in a modal message box.
#pragma once

#include <cstdint>
#include <string>

#include "logs/tlog.h"

namespace quillaven {

class TMessageBoxLog : public TLog {
 public:
  // caption is UTF-8; flags 0 gives a box with one OK button and no icon.
  TMessageBoxLog(TChannels channels, std::string caption, std::int32_t flags)
      : TLog(channels), Caption(std::move(caption)), Flags(flags) {}

 protected:
  // Shows the box and returns when the user has closed it; the answer is ignored.
  void InternalToLog(std::uint8_t channel, const std::string& message) override;

 private:
  std::string Caption;
  std::int32_t Flags;
};

}  // namespace quillaven
