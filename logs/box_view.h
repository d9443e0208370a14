// BoxView: one modal box as a front end draws it, shown through BoxGate.
#pragma once

#include <string>

namespace quillaven {

class BoxView {
 public:
  virtual ~BoxView() = default;
  // Shows text in a modal box and returns once the user has closed it; returns at once when there
  // is no screen to draw on. Events go on being handled while the box is open.
  virtual void ShowModal(const std::string& text) = 0;
  // Shows line beneath the text of this box while it is open, in place of the line given before.
  virtual void ShowMore(const std::string& line) = 0;
};

}  // namespace quillaven
