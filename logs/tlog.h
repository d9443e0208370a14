// TLog: the root of the log sinks; filters by its TChannels, the set of channels 0 to 255 it
// listens on, and hands the message to InternalToLog.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace quillaven {

// The set of log channels 0 to 255 a sink listens on, held and passed by value.
class TChannels {
 public:
  TChannels() = default;
  TChannels(std::initializer_list<std::uint8_t> channels) {
    for (auto channel : channels) bits_.set(channel);
  }
  bool Contains(std::uint8_t channel) const { return bits_.test(channel); }
  void Include(std::uint8_t channel) { bits_.set(channel); }
  void Exclude(std::uint8_t channel) { bits_.reset(channel); }

 private:
  std::bitset<256> bits_;
};

// The root of the log sinks.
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
