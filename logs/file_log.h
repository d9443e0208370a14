// TFileLog: a sink that appends each message as one CR LF line to a text file.
#pragma once

#include <string>

#include "logs/tlog.h"

namespace quillaven {

class TFileLog : public TLog {
 public:
  // Creates or empties the file at path and writes its first line "Log file start".
  // Throws EInOutError with the system's error code when the file cannot be written.
  TFileLog(TChannels channels, const std::string& path);

 protected:
  // Opens the existing file, appends the message and CR LF, flushes and closes it.
  // Throws EInOutError (code 2 when the file is gone); the file is never re-created.
  void InternalToLog(std::uint8_t channel, const std::string& message) override;

 private:
  std::string LogFile;
};

}  // namespace quillaven
