// ShowExceptionBox: the one place that shows an error to the user.
#include "ui/win32/exception_box.h"

#include <windows.h>

#include <string>

#include "interfaces/exception.h"
#include "logs/box_gate.h"
#include "platform/win32/executable_path_win32.h"
#include "ui/win32/open_message_box.h"
#include "ui/win32/win32_window.h"

namespace quillaven {
namespace {

// The longest text the box shows: a message that names a path as long as the system allows
// shows whole; a longer one is shortened in its middle, so the box stays on the screen.
inline constexpr std::size_t kMaxBoxText = 4200;

std::string Bounded(const std::string& text) {
  if (text.size() <= kMaxBoxText) return text;
  const std::size_t head = (kMaxBoxText - 3) / 2;
  const std::size_t tail = kMaxBoxText - 3 - head;
  return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

// The executable's file name without its extension: the application's title.
std::string Title() {
  std::string name = ExecutablePath();
  const auto separator = name.find_last_of("\\/");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The box as the gate shows it: the error's text, and beneath it the count of those that came
// while it was open. Its texts are in the ANSI code page, like every text of the program.
class Win32ExceptionBox : public BoxView {
 public:
  void ShowModal(const std::string& text) override {
    box_.Show(GetActiveWindow(), WideText(Bounded(text), CP_ACP), WideText(Title(), CP_ACP),
              MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
  }
  void ShowMore(const std::string& line) override { box_.ShowMore(WideText(line, CP_ACP)); }

 private:
  OpenMessageBox box_;
};

}  // namespace

void ShowExceptionBox(std::exception_ptr error) {
  Win32ExceptionBox box;
  ErrorBoxes().Show(box, ExceptionBoxText(ExceptionMessage(error)));
}

}  // namespace quillaven
