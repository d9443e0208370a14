// FormStyle: what every form of the Windows program draws with: the design scale, the form's
// font, the memo's font and the job panels' colour. Made once by the main window.
#pragma once

#include <windows.h>

#include "ui/win32/win32_window.h"

namespace quillaven {

// The job panels' colour (red 192, green 220, blue 192).
inline constexpr COLORREF kMoneyGreen = RGB(192, 220, 192);
// A problem in a panel's status line.
inline constexpr COLORREF kProblemColour = RGB(0xa0, 0, 0);

class FormStyle {
 public:
  FormStyle();
  ~FormStyle();
  FormStyle(const FormStyle&) = delete;
  FormStyle& operator=(const FormStyle&) = delete;

  DesignScale scale;
  HFONT font = nullptr;      // "MS Sans Serif", 11 pixels high at 96 pixels per inch
  HFONT memoFont = nullptr;  // "Courier New", as high
  HBRUSH green = nullptr;
};

}  // namespace quillaven
