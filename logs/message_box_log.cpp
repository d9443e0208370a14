// TMessageBoxLog's boxes, one at a time; and the box sink of every run: its channels and caption.
#include "logs/message_box_log.h"

#include "logs/box_gate.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

// One box of the sink, as the gate shows it.
class SinkBox : public BoxView {
 public:
  SinkBox(MessageBoxes& boxes, const std::string& caption, std::int32_t flags)
      : boxes_(boxes), caption_(caption), flags_(flags) {}
  void ShowModal(const std::string& text) override {
    boxes_.ShowMessageBox(caption_, text, flags_);
  }
  void ShowMore(const std::string& line) override { boxes_.ShowMore(line); }

 private:
  MessageBoxes& boxes_;
  const std::string& caption_;
  std::int32_t flags_;
};

}  // namespace

void TMessageBoxLog::InternalToLog(std::uint8_t, const std::string& message) {
  SinkBox box(boxes_, caption_, flags_);
  ErrorBoxes().Show(box, message);
}

int SetMessageBoxSink(MessageBoxes& boxes) {
  return SetLog(new TMessageBoxLog({0, 1, 2, 3, 4, 5}, "Ошибка инициализации", 0, boxes));
}

}  // namespace quillaven
