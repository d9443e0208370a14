// Appending a line to a file that must already exist, as the run log writes each message.
#pragma once

#include <string>

namespace quillaven {

class FileAppender {
 public:
  virtual ~FileAppender() = default;
  // Opens the existing file at path, appends text at its end and closes it; a missing file is
  // never created. Throws EInOutError with the system's error code (2 when the file is gone).
  virtual void Append(const std::string& path, const std::string& text) const = 0;
};

// The appender over the standard library's file streams: open, seek to the end, write, close.
class StandardFileAppender : public FileAppender {
 public:
  void Append(const std::string& path, const std::string& text) const override;
};

}  // namespace quillaven
