// TLog: the root of the log sinks; filters by channel and hands the message to InternalToLog.
#pragma once

#include <cstdint>
#include <string>

#include "logs/channels.h"

namespace quillaven {

class TLog {
 public:
  explicit TLog(TChannels channels) : channels_(channels) {}
  virtual ~TLog() = default;
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  // Puts channel into the set when on is true, takes it out otherwise.
  void SetChannel(std::uint8_t channel, bool on) {
    if (on)
      channels_.Include(channel);
    else
      channels_.Exclude(channel);
  }
  // Passes the message on when channel is in the set; raises what the destination raises.
  void toLog(std::uint8_t channel, const std::string& message) {
    if (channels_.Contains(channel)) InternalToLog(channel, message);
  }

 protected:
  virtual void InternalToLog(std::uint8_t channel, const std::string& message) = 0;

  TChannels channels_;
};

}  // namespace quillaven
