// TWebAccessPrompt: one prompt asking whether a web page's origin may print: a small window of its
// own, not blocking the main window, titled with the question so screen readers speak it, with
// the question, Allow and Deny. Closing it is Deny.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/form_style.h"
#include "ui/win32/win32_window.h"

namespace quillaven {

// The prompt's controls' identifiers; Deny is the one Escape presses.
enum WebAccessPromptControl : int {
  kPromptTextId = 100,
  kAllowId = 101,
  kDenyId = IDCANCEL,
};

class TWebAccessPrompt : public Win32Window {
 public:
  // Shows the prompt for origin with text, owned by owner, drawn in style; choose takes the
  // person's choice (origin, allowed), after which this prompt may be destroyed at once.
  TWebAccessPrompt(HWND owner, const FormStyle& style, const std::string& origin,
                   const std::string& text, std::function<void(const std::string&, bool)> choose);

  // The keyboard's own moves between the prompt's buttons, for the message loop: true when msg
  // was one.
  bool PreTranslate(MSG& msg);

  HWND lblPrompt = nullptr;
  HWND btnAllow = nullptr;
  HWND btnDeny = nullptr;

 private:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The choice goes to the model, which may close this prompt: nothing of it is used after.
  void Choose(bool allow);

  std::string origin_;
  std::function<void(const std::string&, bool)> choose_;
};

}  // namespace quillaven
