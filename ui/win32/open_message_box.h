// OpenMessageBox: the system's message box, whose text can be added to while it is open.
#pragma once

#include <windows.h>

#include <string>

namespace quillaven {

class OpenMessageBox {
 public:
  OpenMessageBox() = default;
  OpenMessageBox(const OpenMessageBox&) = delete;
  OpenMessageBox& operator=(const OpenMessageBox&) = delete;

  // Shows MessageBoxW with text, caption and style, owned by owner; returns its answer once it
  // has closed (0 when it could not be shown).
  int Show(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);
  // Shows line beneath the text while the box is open, in place of the line given before; the
  // box grows to hold it. Nothing when no box is open.
  void ShowMore(const std::wstring& line);

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  void Grow(HWND label, const std::wstring& text);

  std::wstring text_;
  HWND box_ = nullptr;
  HHOOK hook_ = nullptr;
};

}  // namespace quillaven
