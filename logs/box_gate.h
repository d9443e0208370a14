// BoxGate: at most one error box open at a time; what fails while it is open goes to the run log
// and is counted on the open box. With it, the BoxView through which it shows a box, which a front
// end draws.
#pragma once

#include <cstdint>
#include <string>

namespace quillaven {

// One modal box as a front end draws it, shown through BoxGate.
class BoxView {
 public:
  virtual ~BoxView() = default;
  // Shows text in a modal box and returns once the user has closed it; returns at once when there
  // is no screen to draw on. Events go on being handled while the box is open.
  virtual void ShowModal(const std::string& text) = 0;
  // Shows line beneath the text of this box while it is open, in place of the line given before.
  virtual void ShowMore(const std::string& line) = 0;
};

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
