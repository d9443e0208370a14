// TTrayIcon: Shell_NotifyIconA with the window's own icon and no tooltip.
#include "ui/win32/tray_icon.h"

#include <shellapi.h>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

// The shell knows an icon by its window and this id together, so adding and deleting must use the
// same value.
inline constexpr UINT kIconId = 1;

NOTIFYICONDATAA IconData(HWND window) {
  NOTIFYICONDATAA data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = kIconId;
  return data;
}

}  // namespace

TTrayIcon::TTrayIcon(HWND window, HICON icon, HMENU menu)
    : window_(window),
      icon_(icon),
      menu_(menu),
      taskbarCreated_(RegisterWindowMessageA("TaskbarCreated")) {
  // A constructor that throws leaves no object, so the destructor does not run and nothing is
  // deleted from the tray.
  if (!Add()) throw Exception("Cannot Create System Shell Notification Icon");
}

TTrayIcon::~TTrayIcon() {
  NOTIFYICONDATAA data = IconData(window_);
  Shell_NotifyIconA(NIM_DELETE, &data);
}

bool TTrayIcon::Add() {
  NOTIFYICONDATAA data = IconData(window_);
  data.uFlags = NIF_ICON | NIF_MESSAGE;
  data.uCallbackMessage = kTrayMessage;
  data.hIcon = icon_;
  return Shell_NotifyIconA(NIM_ADD, &data) != FALSE;
}

bool TTrayIcon::TaskbarCreated(UINT message) {
  // RegisterWindowMessageA returns 0 when it fails. Without the first test, the WM_NULL that
  // ShowMenu posts, which is also 0, would then count as the taskbar's message and add the icon
  // again.
  if (taskbarCreated_ == 0 || message != taskbarCreated_) return false;
  Add();
  return true;
}

// Add requests no newer notification version, so lParam is the mouse message itself.
void TTrayIcon::Event(LPARAM mouseEvent) {
  switch (static_cast<UINT>(mouseEvent)) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDBLCLK:
      Restore();
      break;
    case WM_RBUTTONUP:
      ShowMenu();
      break;
    default:
      break;
  }
}

void TTrayIcon::Minimize() {
  ShowWindow(window_, SW_MINIMIZE);
  // Hiding also takes away the taskbar button that a merely minimised window keeps.
  ShowWindow(window_, SW_HIDE);
}

void TTrayIcon::Restore() {
  ShowWindow(window_, SW_RESTORE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
}

// The window comes to the front first, so the menu closes when the user clicks elsewhere.
void TTrayIcon::ShowMenu() {
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(window_);
  TrackPopupMenu(menu_, TPM_RIGHTBUTTON, at.x, at.y, 0, window_, nullptr);
  // The empty message makes the window's thread take another turn after the menu closes; without
  // it the next menu may vanish as soon as it opens.
  PostMessageA(window_, WM_NULL, 0, 0);
}

}  // namespace quillaven
