// TChannels: the set of log channels 0 to 255 a sink listens on.
#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>

namespace quillaven {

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

}  // namespace quillaven
