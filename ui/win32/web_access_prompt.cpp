// TWebAccessPrompt: the question over its two buttons, sized for its text in the form's font.
#include "ui/win32/web_access_prompt.h"

#include <commctrl.h>

#include <algorithm>

namespace quillaven {
namespace {

// The designed sizes, at 96 pixels per inch.
inline constexpr int kMargin = 12;
inline constexpr int kButtonWidth = 75, kButtonHeight = 25, kButtonGap = 8;
inline constexpr int kLeastTextWidth = 240;

}  // namespace

TWebAccessPrompt::TWebAccessPrompt(HWND owner, const FormStyle& style, const std::string& origin,
                                   const std::string& text,
                                   std::function<void(const std::string&, bool)> choose)
    : origin_(origin), choose_(std::move(choose)) {
  const DesignScale& s = style.scale;
  CreateOwnWindow("TWebAccessPrompt", text, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                  WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, RECT{0, 0, 0, 0}, owner);
  lblPrompt = CreateControl(WC_STATICA, text, SS_LEFT | SS_NOPREFIX, RECT{0, 0, 0, 0}, Handle(),
                            kPromptTextId, style.font);
  btnAllow = CreateControl(WC_BUTTONA, "Allow", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
                           RECT{0, 0, 0, 0}, Handle(), kAllowId, style.font);
  btnDeny = CreateControl(WC_BUTTONA, "Deny", BS_DEFPUSHBUTTON | WS_TABSTOP, RECT{0, 0, 0, 0},
                          Handle(), kDenyId, style.font);
  const SIZE extent = TextExtent(lblPrompt, text);
  const int allowWidth = FittedButtonWidth(btnAllow, s(kButtonWidth));
  const int denyWidth = FittedButtonWidth(btnDeny, s(kButtonWidth));
  const int buttonsWidth = allowWidth + s(kButtonGap) + denyWidth;
  const int inside = std::max({static_cast<int>(extent.cx), s(kLeastTextWidth), buttonsWidth});
  const int buttonsTop = s(kMargin) + extent.cy + s(kMargin);
  SetWindowPos(lblPrompt, nullptr, s(kMargin), s(kMargin), inside, extent.cy, SWP_NOZORDER);
  const int allowLeft = s(kMargin) + inside - buttonsWidth;
  SetWindowPos(btnAllow, nullptr, allowLeft, buttonsTop, allowWidth, s(kButtonHeight),
               SWP_NOZORDER);
  SetWindowPos(btnDeny, nullptr, allowLeft + allowWidth + s(kButtonGap), buttonsTop, denyWidth,
               s(kButtonHeight), SWP_NOZORDER);
  // The window round its client area, over the middle of its owner's.
  RECT frame{0, 0, s(kMargin) + inside + s(kMargin), buttonsTop + s(kButtonHeight) + s(kMargin)};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE,
                     WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  SetWindowPos(Handle(), HWND_TOP, over.left + (over.right - over.left - width) / 2,
               over.top + (over.bottom - over.top - height) / 2, width, height, 0);
  ShowWindow(Handle(), SW_SHOWNORMAL);
  SetFocus(btnDeny);  // as a message box that asks, the safe answer first
}

bool TWebAccessPrompt::PreTranslate(MSG& msg) {
  return Handle() != nullptr && IsDialogMessageA(Handle(), &msg) != FALSE;
}

void TWebAccessPrompt::Choose(bool allow) {
  const auto choose = choose_;
  const std::string origin = origin_;
  choose(origin, allow);
}

LRESULT TWebAccessPrompt::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      // Enter presses the button that has the focus; Deny where neither has it.
      if (LOWORD(wParam) == kAllowId || (LOWORD(wParam) == IDOK && GetFocus() == btnAllow))
        Choose(true);
      else if (LOWORD(wParam) == kDenyId || LOWORD(wParam) == IDOK)
        Choose(false);
      return 0;
    case WM_CLOSE:
      Choose(false);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quillaven
