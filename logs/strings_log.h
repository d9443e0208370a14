// TStringsLog: a sink that appends each message to a string list it does not own.
#pragma once

#include "base/string_list.h"
#include "logs/tlog.h"

namespace quillaven {

class TStringsLog : public TLog {
 public:
  TStringsLog(TChannels channels, StringList& strings) : TLog(channels), strings_(strings) {}

 protected:
  void InternalToLog(std::uint8_t, const std::string& message) override { strings_.Add(message); }

 private:
  StringList& strings_;
};

}  // namespace quillaven
