// SyncedFileAppender on a POSIX file system: append, fdatasync, close.
#pragma once

#include <string>

#include "interfaces/synced_file_appender.h"

namespace quillaven {

// The file is opened with O_APPEND (made with the mode the umask leaves of 0666 when missing), the
// text written whole and flushed with fdatasync; a file made anew has its folder flushed too, so
// its name survives a crash as well as its lines. Only a regular file is written: anything else in
// its place (a folder, a FIFO, a device) is an error at once, never a wait.
class PosixSyncedFileAppender : public SyncedFileAppender {
 public:
  void AppendSynced(const std::string& path, const std::string& text) const override;
};

}  // namespace quillaven
