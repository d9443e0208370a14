// The Windows drawing of the box sink's boxes, registered as the program loads.
#include <windows.h>

#include "logs/message_box_log.h"
#include "ui/win32/open_message_box.h"
#include "ui/win32/win32_front_end.h"
#include "ui/win32/win32_window.h"

namespace quillaven {
namespace {

// The caption is held as UTF-8, the message is in the ANSI code page like every text of the
// program.
class Win32MessageBoxes : public MessageBoxes {
 public:
  void ShowMessageBox(const std::string& caption, const std::string& message,
                      std::int32_t flags) override {
    box_.Show(GetActiveWindow(), WideText(message, CP_ACP), WideText(caption, CP_UTF8),
              static_cast<UINT>(flags));
  }
  void ShowMore(const std::string& line) override { box_.ShowMore(WideText(line, CP_ACP)); }

 private:
  OpenMessageBox box_;
};

Win32MessageBoxes boxes;
const int kBoxSinkPosition = SetMessageBoxSink(boxes);

}  // namespace

int MessageBoxSinkPosition() { return kBoxSinkPosition; }

}  // namespace quillaven
