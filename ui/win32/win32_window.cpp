// Win32Window: one window procedure for the program's own windows, and the standard controls.
#include "ui/win32/win32_window.h"

#include <algorithm>
#include <set>

#include "interfaces/exception.h"
#include "ui/win32/exception_box.h"
#include "ui/win32/resources/resource_ids.h"

namespace quillaven {

// window_ is already null when the system destroyed the window first, for example along with its
// parent, because Procedure clears it on WM_NCDESTROY.
Win32Window::~Win32Window() {
  if (window_ == nullptr) return;
  // The derived part of the object is gone by now. Cutting the link first sends the messages
  // raised by DestroyWindow to DefWindowProcA instead of to a half-destroyed object.
  SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void Win32Window::CreateOwnWindow(const char* className, const std::string& text, DWORD style,
                                  DWORD exStyle, const RECT& place, HWND parent, int id) {
  static std::set<std::string> registered;
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  // insert reports true only for a name not yet in the set, so later windows of the same class
  // skip the registration.
  if (registered.insert(className).second) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Without this style, windows of the class get no double-click messages.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Win32Window::Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(kProgramIconId));
    if (windowClass.hIcon == nullptr)
      windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    // Forgetting the name lets the next window of this class try the registration again.
    if (RegisterClassExA(&windowClass) == 0) registered.erase(className);
  }
  // The last argument hands this object to Procedure, which sets window_ during WM_NCCREATE, so
  // Handle() already works in messages sent before the call returns. The menu argument carries the
  // id only for a child window; for others it would be taken as a menu handle, hence null.
  const HWND window = CreateWindowExA(
      exStyle, className, text.c_str(), style, place.left, place.top, place.right - place.left,
      place.bottom - place.top, parent,
      (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)) : nullptr, instance,
      this);
  if (window == nullptr)
    throw Exception("Cannot create window " + std::string(className) + " (error " +
                    std::to_string(GetLastError()) + ")");
}

LRESULT Win32Window::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  return Default(message, wParam, lParam);
}

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE has stored the object, and others after the link is
  // cut; they get the default handling.
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  // This is the last message a window gets. Clearing both ends keeps the destructor from
  // destroying a dead handle; Message does not see it.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // No error leaves a window procedure: it goes to the box and the loop goes on.
  try {
    return self->Message(message, wParam, lParam);
  } catch (...) {
    ShowExceptionBox(std::current_exception());
    // For WM_CREATE, 0 means that creation goes on, so an error there still leaves a window.
    return 0;
  }
}

DesignScale::DesignScale() {
  const HDC screen = GetDC(nullptr);
  if (screen != nullptr) {
    // At least 96, so designed sizes are never shrunk; 96 also stays when there is no screen
    // context.
    dpi_ = std::max(96, GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
  }
}

RECT DesignScale::Rect(int left, int top, int width, int height) const {
  // Position and size are scaled separately, so equal designed widths stay equal wherever they
  // stand. At 120 dpi, left 10 and width 10 each become 13 and the right edge 26, while scaling 20
  // directly would give 25.
  const int l = (*this)(left), t = (*this)(top);
  return RECT{l, t, l + (*this)(width), t + (*this)(height)};
}

HWND CreateControl(const char* className, const std::string& text, DWORD style, const RECT& place,
                   HWND parent, int id, HFONT font, DWORD exStyle) {
  const HWND control = CreateWindowExA(
      exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, place.left, place.top,
      place.right - place.left, place.bottom - place.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (control == nullptr)
    throw Exception("Cannot create control " + std::string(className) + " (error " +
                    std::to_string(GetLastError()) + ")");
  // The control uses the font without owning it, so the caller must keep it alive as long as the
  // control.
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

SIZE TextExtent(HWND window, const std::string& text) {
  SIZE size{0, 0};
  const HDC context = GetDC(window);
  if (context == nullptr) return size;
  const auto font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  // A null font means the control uses the system font, which a fresh context already has
  // selected.
  const HGDIOBJ old = font != nullptr ? SelectObject(context, font) : nullptr;
  GetTextExtentPoint32A(context, text.data(), static_cast<int>(text.size()), &size);
  if (old != nullptr) SelectObject(context, old);
  ReleaseDC(window, context);
  return size;
}

// designed must already be in screen pixels, like the measured text. With a 15 pixel check mark
// and an 80 pixel caption, 15 + 6 + 80 = 101, so a designed 97 grows to 101 and 120 stays.
int FittedCheckWidth(HWND control, int designed) {
  // The box, the gap after it and a little room for the focus frame.
  const int needed = GetSystemMetrics(SM_CXMENUCHECK) + 6 +
                     static_cast<int>(TextExtent(control, WindowText(control)).cx);
  return std::max(designed, needed);
}

int FittedButtonWidth(HWND control, int designed) {
  // With edges 2 pixels wide, a 70 pixel caption needs 70 + 8 + 8 = 86.
  const int needed = static_cast<int>(TextExtent(control, WindowText(control)).cx) +
                     4 * GetSystemMetrics(SM_CXEDGE) + 8;
  return std::max(designed, needed);
}

std::string WindowText(HWND window) {
  // The extra character is room for the terminating null. The reported length may exceed the real
  // one, so the text is cut to the count actually copied.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring WideText(const std::string& text, UINT codePage) {
  // MultiByteToWideChar rejects a length of 0, so empty text is answered here.
  if (text.empty()) return std::wstring();
  // The first call only counts the wide characters and the second writes them. The length is
  // passed explicitly, so no terminator is counted; if the count fails it is 0 and the result is
  // empty.
  const int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

}  // namespace quillaven
