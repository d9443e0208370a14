// The job panel's form as designed, at 96 pixels per inch: its sizes and places, its colours and
// its captions. Each front end builds its panel from these and grows a part only where the
// desktop's font needs more room.
#pragma once

#include <cstdint>

namespace quillaven::panel_form {

// The panel: 449 × 73, Panel1's lowered bevel 1 pixel inside it.
inline constexpr int kWidth = 449;
inline constexpr int kHeight = 73;
inline constexpr int kBevel = 1;
// Panel2, along the right: Delete, Cancel and Print in a row from its left, 60 × 25 each (at
// 8, 72 and 136), the printer's state below them.
inline constexpr int kPanel2Width = 199;
inline constexpr int kButtonsLeft = 8, kButtonsTop = 8, kButtonGap = 4, kButtonsRight = 3;
inline constexpr int kButtonWidth = 60, kButtonHeight = 25;
inline constexpr int kStateTop = 37, kStateHeight = 30;
// Panel3, the rest: the name's and the printer's lines, the copies row, the progress bar along
// its bottom.
inline constexpr int kLabelHeight = 13;
inline constexpr int kCopiesLeft = 36, kCopiesTop = 32;  // "copies" ends 3 pixels left of it
inline constexpr int kCopiesLabelGap = 3;
inline constexpr int kCopiesWidth = 82, kCopiesHeight = 21;  // the edit (65) and its up-down (17)
inline constexpr int kCheckBoxLeft = 128, kCheckBoxWidth = 121, kCheckBoxHeight = 17;
inline constexpr int kCheckBoxGap = kCheckBoxLeft - kCopiesLeft - kCopiesWidth;
inline constexpr int kProgressHeight = 10;
// The status line, across the whole panel below its row once there is one.
inline constexpr int kStatusMargin = 3;

struct Colour {
  std::uint8_t red, green, blue;
};
inline constexpr Colour kPanelColour{192, 220, 192};  // the panel's own green
inline constexpr Colour kProblemColour{0xa0, 0, 0};   // a status line that tells of a problem

inline constexpr char kPrintCaption[] = "Print";
inline constexpr char kCancelCaption[] = "Cancel";
inline constexpr char kDeleteCaption[] = "Delete";
inline constexpr char kCopiesCaption[] = "copies";
inline constexpr char kDeleteAfterCaption[] = "Delete afte printing";
inline constexpr char kProgressName[] = "Printing progress";
inline constexpr char kCancelDescription[] = "Stops printing this job";
inline constexpr int kProgressMax = 100;

}  // namespace quillaven::panel_form
