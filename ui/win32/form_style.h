// FormStyle: what every form of the Windows program draws with: the design scale, the form's
// font, the memo's font and the job panels' colour. Made once by the main window.
#pragma once

#include <windows.h>

#include "jobs/job_panel_form.h"
#include "ui/win32/win32_window.h"

namespace quillaven {

// The job panels' colour, and a problem in a panel's status line.
inline constexpr COLORREF kMoneyGreen = RGB(
    panel_form::kPanelColour.red, panel_form::kPanelColour.green, panel_form::kPanelColour.blue);
inline constexpr COLORREF kProblemColour =
    RGB(panel_form::kProblemColour.red, panel_form::kProblemColour.green,
        panel_form::kProblemColour.blue);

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
