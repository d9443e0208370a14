// The keyboard of another process's windows, as the end-to-end driver uses it: which control has
// the focus, giving a control the focus, typing into it and pressing Tab.
#pragma once

#include <windows.h>

#include <string>

namespace quillaven::e2e {

// The control that has the keyboard focus in window's thread; nullptr when none or unknown.
HWND FocusOf(HWND window);
// Gives control the focus as a click on it would, through its thread's own input; true when it
// has it then.
bool GiveFocus(HWND control);
// Types text into control a character at a time, each handled (WM_CHAR, as the keyboard's
// characters reach it) before the next; false when it stops answering.
bool TypeInto(HWND control, const std::string& text);
// Presses Tab, or Shift+Tab when backwards, on the keyboard of top's thread: top is brought to
// the foreground and the keys go through the system's input as a user's do.
bool PressTab(HWND top, bool backwards);

}  // namespace quillaven::e2e
