// Appending a line to a file so that it is on the disk before the call returns, as the job record
// writes each of its lines.
#pragma once

#include <string>

namespace quillaven {

class SyncedFileAppender {
 public:
  virtual ~SyncedFileAppender() = default;
  // Appends text at the end of the file at path, creating the file when missing, and returns once
  // the text (and a new file's name in its folder) has reached the disk. Throws EInOutError with
  // the system's error code when the file cannot be opened, written or flushed; the text may then
  // be partly written, which a reader of the file must expect.
  virtual void AppendSynced(const std::string& path, const std::string& text) const = 0;
};

}  // namespace quillaven
