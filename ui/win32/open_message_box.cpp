// OpenMessageBox: the box is found as it opens, and its text label grows with what is added.
#include "ui/win32/open_message_box.h"

#include <algorithm>

namespace quillaven {
namespace {

// The box this thread is opening; one at a time.
thread_local OpenMessageBox* opening = nullptr;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// The box's text label: its first static control that is no icon.
HWND TextLabel(HWND box) {
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
    if (ClassOf(child) == L"Static" && (style & SS_TYPEMASK) != SS_ICON) return child;
  }
  return nullptr;
}

// A child's place in its parent's client pixels.
RECT PlaceIn(HWND parent, HWND child) {
  RECT place{};
  GetWindowRect(child, &place);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

// The size text takes in label's font, wrapped at width (unwrapped when width is 0).
SIZE TextSize(HWND label, const std::wstring& text, int width) {
  RECT bounds{0, 0, width, 0};
  const HDC context = GetDC(label);
  if (context == nullptr) return SIZE{0, 0};
  const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  const HGDIOBJ old = font != nullptr ? SelectObject(context, font) : nullptr;
  const UINT wrap = width > 0 ? DT_WORDBREAK : 0;
  DrawTextW(context, text.c_str(), static_cast<int>(text.size()), &bounds,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | wrap);
  if (old != nullptr) SelectObject(context, old);
  ReleaseDC(label, context);
  return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

}  // namespace

int OpenMessageBox::Show(HWND owner, const std::wstring& text, const std::wstring& caption,
                         UINT style) {
  text_ = text;
  opening = this;
  hook_ = SetWindowsHookExW(WH_CBT, &OpenMessageBox::Hook, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), style);
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
  opening = nullptr;
  box_ = nullptr;
  return answer;
}

// The first dialog that comes up on this thread while the box opens is the box.
LRESULT CALLBACK OpenMessageBox::Hook(int code, WPARAM wParam, LPARAM lParam) {
  OpenMessageBox* self = opening;
  if (self != nullptr && code == HCBT_ACTIVATE && self->box_ == nullptr) {
    const auto window = reinterpret_cast<HWND>(wParam);
    if (ClassOf(window) == L"#32770") self->box_ = window;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void OpenMessageBox::ShowMore(const std::wstring& line) {
  if (box_ == nullptr || !IsWindow(box_)) return;
  const HWND label = TextLabel(box_);
  if (label == nullptr) return;
  const std::wstring text = text_ + L"\r\n\r\n" + line;
  Grow(label, text);
  SetWindowTextW(label, text.c_str());
}

// The label widens up to the line's width (within three quarters of the screen) and deepens to
// the wrapped text; the buttons move down, the box grows about its centre.
void OpenMessageBox::Grow(HWND label, const std::wstring& text) {
  const RECT place = PlaceIn(box_, label);
  const int width = place.right - place.left, height = place.bottom - place.top;
  RECT outer{};
  GetWindowRect(box_, &outer);
  const int widest = GetSystemMetrics(SM_CXSCREEN) * 3 / 4 - (outer.right - outer.left - width);
  const int wanted =
      std::clamp(static_cast<int>(TextSize(label, text, 0).cx), width, std::max(width, widest));
  const int deeper = std::max(0, static_cast<int>(TextSize(label, text, wanted).cy) - height);
  const int wider = wanted - width;
  if (wider == 0 && deeper == 0) return;
  SetWindowPos(label, nullptr, 0, 0, wanted, height + deeper, SWP_NOMOVE | SWP_NOZORDER);
  for (HWND child = GetWindow(box_, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) != L"Button") continue;
    const RECT button = PlaceIn(box_, child);
    SetWindowPos(child, nullptr, button.left + wider / 2, button.top + deeper, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
  }
  SetWindowPos(box_, nullptr, outer.left - wider / 2, outer.top - deeper / 2,
               outer.right - outer.left + wider, outer.bottom - outer.top + deeper, SWP_NOZORDER);
}

}  // namespace quillaven
