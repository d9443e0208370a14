// TTrayIcon: the notification-area icon with its menu, and the window's minimise and restore.
#pragma once

#include <windows.h>

namespace quillaven {

// The message the icon's mouse events come to the window with.
inline constexpr UINT kTrayMessage = WM_APP + 1;

class TTrayIcon {
 public:
  // Shows icon in the tray for window, whose kTrayMessage messages go to Event; menu opens on a
  // right-button release. Throws Exception "Cannot Create System Shell Notification Icon" when
  // the icon cannot be added.
  TTrayIcon(HWND window, HICON icon, HMENU menu);
  // Takes the icon out of the tray.
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  // The icon's mouse event (kTrayMessage's lParam): a double-click with any button restores, a
  // right-button release opens the menu, anything else does nothing.
  void Event(LPARAM mouseEvent);
  // The window's message while the taskbar is made anew: the icon is added to it again. True when
  // message was that one.
  bool TaskbarCreated(UINT message);
  // Sends the program to the tray: the window minimised and hidden, so only the icon remains.
  void Minimize();
  // Shows the window again and brings it to the front.
  void Restore();
  // Brings the window to the front and opens the menu at the mouse.
  void ShowMenu();

 private:
  bool Add();

  HWND window_;
  HICON icon_;
  HMENU menu_;
  UINT taskbarCreated_;
};

}  // namespace quillaven
