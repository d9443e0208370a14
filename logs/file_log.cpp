// TFileLog: open, append and close once per message, so every line is on disk at once.
#include "logs/file_log.h"

#include <cerrno>
#include <cstdio>

#include "interfaces/last_in_out_error.h"

namespace quillaven {
namespace {

[[noreturn]] void RaiseInOutError() { throw LastInOutError(errno); }

// Creates the file (or empties it) with text; raises on any failure.
void WriteNewFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) RaiseInOutError();
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  const int code = errno;
  if (std::fclose(file) != 0 && written) RaiseInOutError();
  if (!written) {
    errno = code;
    RaiseInOutError();
  }
}

}  // namespace

const StandardFileAppender TFileLog::standardAppender_;

TFileLog::TFileLog(TChannels channels, const std::string& path, const FileAppender& appender)
    : TLog(channels), logFile_(path), appender_(appender) {
  WriteNewFile(logFile_, "Log file start\r\n");
}

// The line is made in a buffer of the calling thread's own, kept from line to line, so that once it
// has grown a line costs no allocation.
void TFileLog::InternalToLog(std::uint8_t, const std::string& message) {
  thread_local std::string line;
  line.assign(message).append("\r\n");
  appender_.Append(logFile_, line);
}

}  // namespace quillaven
