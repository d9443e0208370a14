// TCaptionLog: a sink that puts each message into a control's caption.
#pragma once

#include <QPointer>
#include <QWidget>

#include "logs/tlog.h"

namespace quillaven {

class TCaptionLog : public TLog {
 public:
  // control is not owned; it must outlive the registration.
  TCaptionLog(TChannels channels, QWidget* control) : TLog(channels), Control(control) {}

 protected:
  void InternalToLog(std::uint8_t channel, const std::string& message) override;

 private:
  QPointer<QWidget> Control;
};

}  // namespace quillaven
