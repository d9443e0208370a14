// TFileLog: a sink that appends each message as one CR LF line to a text file.
#pragma once

#include <string>

#include "interfaces/file_appender.h"
#include "logs/tlog.h"

namespace quillaven {

class TFileLog : public TLog {
 public:
  // Creates or empties the file at path and writes its first line "Log file start"; each message
  // after it goes through appender, which outlives the log. Throws EInOutError with the system's
  // error code when the file cannot be written.
  TFileLog(TChannels channels, const std::string& path,
           const FileAppender& appender = standardAppender_);

 protected:
  // Opens the existing file, appends the message and CR LF in one write and closes it.
  // Throws EInOutError (code 2 when the file is gone); the file is never re-created.
  void InternalToLog(std::uint8_t channel, const std::string& message) override;

 private:
  static const StandardFileAppender standardAppender_;
  std::string logFile_;
  const FileAppender& appender_;
};

}  // namespace quillaven
