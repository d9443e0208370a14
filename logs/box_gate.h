// BoxGate: at most one error box open at a time; what fails while it is open goes to the run log
// and is counted on the open box.
#pragma once

#include <cstdint>
#include <string>

#include "logs/box_view.h"

namespace quillaven {

// The run-log line of an error that came while a box was open, before its text.
inline constexpr char kNotShownLine[] = "Error not shown, a box is open: ";

class BoxGate {
 public:
  // Shows text in box when no box is open, and returns once box has closed. While a box is open,
  // the text goes to the run log instead, the open box says how many came, and Show returns at
  // once. Never raises for the run log; raises what box's drawing raises.
  void Show(BoxView& box, const std::string& text);
  // Whether a box is open.
  bool Open() const { return open_ != nullptr; }
  // The line beneath the open box's text once count more errors have come: "N more errors came
  // while this box was open (see the run log)."
  static std::string MoreLine(std::uint64_t count);

 private:
  void Count(const std::string& text);

  BoxView* open_ = nullptr;
  std::uint64_t more_ = 0;
  bool logging_ = false;
};

// The gate of every box the program shows (the exception box and the box sink's), used on the
// window's thread.
BoxGate& ErrorBoxes();

}  // namespace quillaven
