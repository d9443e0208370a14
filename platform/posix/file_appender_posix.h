// FileAppender on a POSIX file system: one open in append mode, one write, one close.
#pragma once

#include <string>

#include "interfaces/file_appender.h"

namespace quillaven {

// The file is opened for appending without being created, so every write lands at its end even
// while another process appends too, and no seek is asked for.
class PosixFileAppender : public FileAppender {
 public:
  void Append(const std::string& path, const std::string& text) const override;
};

}  // namespace quillaven
