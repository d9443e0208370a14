// TFileLog: open, append, flush and close once per message, so every line is on disk at once.
#include "logs/file_log.h"

#include <cerrno>
#include <cstdio>

#include "interfaces/last_in_out_error.h"

namespace quillaven {
namespace {

[[noreturn]] void RaiseInOutError() { throw LastInOutError(errno); }

// Writes text to the file opened in mode, then flushes and closes it; raises on any failure.
void WriteFile(const std::string& path, const char* mode, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (!file) RaiseInOutError();
  const bool written = std::fseek(file, 0, SEEK_END) == 0 &&
                       std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fflush(file) == 0;
  const int code = errno;
  if (std::fclose(file) != 0 && written) RaiseInOutError();
  if (!written) {
    errno = code;
    RaiseInOutError();
  }
}

}  // namespace

TFileLog::TFileLog(TChannels channels, const std::string& path) : TLog(channels), LogFile(path) {
  WriteFile(LogFile, "wb", "Log file start\r\n");
}

void TFileLog::InternalToLog(std::uint8_t, const std::string& message) {
  WriteFile(LogFile, "r+b", message + "\r\n");
}

}  // namespace quillaven
