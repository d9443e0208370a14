// FileAppender on Windows: one open for appending, one write, one close.
#pragma once

#include <string>

#include "interfaces/file_appender.h"

namespace quillaven {

// The file is opened with FILE_APPEND_DATA and OPEN_EXISTING, so every write lands at its end and a
// missing file is never created; others may read, write or delete it meanwhile.
class Win32FileAppender : public FileAppender {
 public:
  void Append(const std::string& path, const std::string& text) const override;
};

}  // namespace quillaven
