// TMessageBoxLog, and the box sink every run has on channels 0 to 5 from the moment the program
// loads.
#include "ui/win32/message_box_log.h"

#include <windows.h>

#include "logs/ulogs.h"

namespace quillaven {
namespace {

// text in code page as the system's wide characters.
std::wstring Wide(const std::string& text, UINT codePage) {
  if (text.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

const int kBoxSinkPosition =
    SetLog(new TMessageBoxLog({0, 1, 2, 3, 4, 5}, "Ошибка инициализации", 0));

}  // namespace

int MessageBoxSinkPosition() { return kBoxSinkPosition; }

// The caption is held as UTF-8, the message is in the ANSI code page like every text of the
// program.
void TMessageBoxLog::InternalToLog(std::uint8_t, const std::string& message) {
  MessageBoxW(GetActiveWindow(), Wide(message, CP_ACP).c_str(), Wide(Caption, CP_UTF8).c_str(),
              static_cast<UINT>(Flags));
}

}  // namespace quillaven
