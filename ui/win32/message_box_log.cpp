// TMessageBoxLog, and the box sink every run has on channels 0 to 5 from the moment the program
// loads.
#include "ui/win32/message_box_log.h"

#include <windows.h>

#include "logs/ulogs.h"
#include "ui/win32/win32_window.h"

namespace quillaven {
namespace {

const int kBoxSinkPosition =
    SetLog(new TMessageBoxLog({0, 1, 2, 3, 4, 5}, "Ошибка инициализации", 0));

}  // namespace

int MessageBoxSinkPosition() { return kBoxSinkPosition; }

// The caption is held as UTF-8, the message is in the ANSI code page like every text of the
// program.
void TMessageBoxLog::InternalToLog(std::uint8_t, const std::string& message) {
  MessageBoxW(GetActiveWindow(), WideText(message, CP_ACP).c_str(),
              WideText(Caption, CP_UTF8).c_str(), static_cast<UINT>(Flags));
}

}  // namespace quillaven
