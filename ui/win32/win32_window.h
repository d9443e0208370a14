// Win32Window: a window of the program's own class whose messages reach a C++ object, and the
// helpers that build the standard controls of the forms at their designed places and sizes.
#pragma once

#include <windows.h>

#include <string>

namespace quillaven {

class Win32Window {
 public:
  Win32Window() = default;
  // Destroys the window if it still stands.
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  HWND Handle() const { return window_; }

 protected:
  // Registers className once for this process and creates the window, its messages going to
  // Message from then on. Throws Exception when the window cannot be created.
  void CreateOwnWindow(const char* className, const std::string& text, DWORD style, DWORD exStyle,
                       const RECT& place, HWND parent, int id = 0);
  // Handles message; what it raises is shown in the standard exception box and the message
  // counts as handled.
  virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};

// Sizes designed at 96 pixels per inch, in the system's pixels per inch.
class DesignScale {
 public:
  DesignScale();
  int operator()(int designed) const { return MulDiv(designed, dpi_, 96); }
  RECT Rect(int left, int top, int width, int height) const;

 private:
  int dpi_ = 96;
};

// A standard control of class className with text, at place (in its parent's client pixels),
// in font. Throws Exception when it cannot be created.
HWND CreateControl(const char* className, const std::string& text, DWORD style, const RECT& place,
                   HWND parent, int id, HFONT font, DWORD exStyle = 0);

// The width and height text takes in window's font.
SIZE TextExtent(HWND window, const std::string& text);
// The designed width of a check box or radio button, or more where its caption needs more.
int FittedCheckWidth(HWND control, int designed);
// The designed width of a push button, or more where its caption needs more.
int FittedButtonWidth(HWND control, int designed);

std::string WindowText(HWND window);
// text, in codePage (CP_ACP, CP_UTF8), as the system's wide characters.
std::wstring WideText(const std::string& text, UINT codePage);

}  // namespace quillaven
