// TextReceiver: a hand-off receiver for tests that does with each text what it is given.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "intake/hand_off_listener.h"

namespace quillaven::testing {

class TextReceiver : public HandOffReceiver {
 public:
  explicit TextReceiver(std::function<void(const std::string& text)> take)
      : take_(std::move(take)) {}
  // Does with text what it was given; raises what that raises.
  void TextHandedOver(const std::string& text) override { take_(text); }

 private:
  std::function<void(const std::string& text)> take_;
};

}  // namespace quillaven::testing
