// SyncedFileAppender on Windows: append, FlushFileBuffers, close.
#pragma once

#include <string>

#include "interfaces/synced_file_appender.h"

namespace quillaven {

// The file is opened with FILE_APPEND_DATA and OPEN_ALWAYS, so every write lands at its end and a
// missing file is made; the text is written whole and flushed with FlushFileBuffers before the
// handle is closed. Others may read the file meanwhile.
class Win32SyncedFileAppender : public SyncedFileAppender {
 public:
  void AppendSynced(const std::string& path, const std::string& text) const override;
};

}  // namespace quillaven
