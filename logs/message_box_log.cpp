// The box sink of every run: its channels and its caption.
#include "logs/message_box_log.h"

#include "logs/ulogs.h"

namespace quillaven {

int SetMessageBoxSink(MessageBoxes& boxes) {
  return SetLog(new TMessageBoxLog({0, 1, 2, 3, 4, 5}, "Ошибка инициализации", 0, boxes));
}

}  // namespace quillaven
