// The keyboard of another process's windows: its thread's focus, attached input and SendInput.
#include "keyboard.h"

#include <vector>

#include "control_reader.h"

namespace quillaven::e2e {

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (thread == 0 || !GetGUIThreadInfo(thread, &info)) return nullptr;
  return info.hwndFocus;
}

// SetFocus works on the windows of threads whose input is shared with the caller's.
bool GiveFocus(HWND control) {
  const DWORD own = GetCurrentThreadId();
  const DWORD theirs = GetWindowThreadProcessId(control, nullptr);
  if (theirs == 0 || !AttachThreadInput(own, theirs, TRUE)) return false;
  SetForegroundWindow(GetAncestor(control, GA_ROOT));
  SetFocus(control);
  AttachThreadInput(own, theirs, FALSE);
  return FocusOf(control) == control;
}

bool TypeInto(HWND control, const std::string& text) {
  for (const char c : text)
    if (!Ask(control, WM_CHAR, static_cast<unsigned char>(c), 1)) return false;
  return true;
}

bool PressTab(HWND top, bool backwards) {
  SetForegroundWindow(top);
  std::vector<INPUT> keys;
  const auto key = [&](WORD code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(code, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    keys.push_back(input);
  };
  if (backwards) key(VK_SHIFT, false);
  key(VK_TAB, false);
  key(VK_TAB, true);
  if (backwards) key(VK_SHIFT, true);
  return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

}  // namespace quillaven::e2e
