// TFileLog: open, append and close once per message, so every line is on disk at once.
#include "logs/file_log.h"

#include <cerrno>
#include <cstdio>
#include <fstream>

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

// Appends text to the file, which must exist (a deleted log is not made again), then closes it;
// raises on any failure. Unbuffered, so the text goes out in one write after one seek to the end:
// open, seek, write and close are all the system is asked.
void AppendToFile(const std::string& path, const std::string& text) {
  std::ofstream file;
  file.rdbuf()->pubsetbuf(nullptr, 0);
  file.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::ate);
  if (!file.is_open()) RaiseInOutError();
  const bool written = static_cast<bool>(file.write(text.data(), text.size()));
  const int code = errno;
  file.close();
  if (!file && written) RaiseInOutError();
  if (!written) {
    errno = code;
    RaiseInOutError();
  }
}

}  // namespace

TFileLog::TFileLog(TChannels channels, const std::string& path) : TLog(channels), LogFile(path) {
  WriteNewFile(LogFile, "Log file start\r\n");
}

void TFileLog::InternalToLog(std::uint8_t, const std::string& message) {
  AppendToFile(LogFile, message + "\r\n");
}

}  // namespace quillaven
