// BoxGate: one box at a time; the errors that come while it is open are logged and counted on it.
#include "logs/box_gate.h"

#include "logs/ulogs.h"

namespace quillaven {

void BoxGate::Show(BoxView& box, const std::string& text) {
  if (open_ != nullptr) return Count(text);
  // The box's own loop runs further events, whose errors come back here and are counted.
  struct Closing {
    BoxGate& gate;
    ~Closing() {
      gate.open_ = nullptr;
      gate.more_ = 0;
    }
  } closing{*this};
  open_ = &box;
  more_ = 0;
  box.ShowModal(text);
}

// The count goes up and the open box says so before the line is written: a run log that cannot be
// written still leaves the error counted on the box, and a sink that shows boxes itself (listening
// on the run log's channel) is not asked again from here.
void BoxGate::Count(const std::string& text) {
  ++more_;
  open_->ShowMore(MoreLine(more_));
  if (logging_) return;
  logging_ = true;
  try {
    ToLog(kLogChannel, kNotShownLine + text);
  } catch (...) {
  }
  logging_ = false;
}

std::string BoxGate::MoreLine(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " more error came" : " more errors came") +
         " while this box was open (see the run log).";
}

BoxGate& ErrorBoxes() {
  static BoxGate gate;
  return gate;
}

}  // namespace quillaven
