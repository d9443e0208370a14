// The core's tests' platform services on Linux: the POSIX layer's.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/posix/file_appender_posix.h"
#include "platform/posix/file_reader_posix.h"
#include "platform/posix/file_replacer_posix.h"
#include "platform/posix/synced_file_appender_posix.h"
#include "system_services.h"

namespace quillaven::testing {

const FileReplacer& SystemFileReplacer() {
  static const PosixFileReplacer replacer;
  return replacer;
}

const FileReader& SystemFileReader() {
  static const PosixFileReader reader;
  return reader;
}

const FileAppender& SystemFileAppender() {
  static const PosixFileAppender appender;
  return appender;
}

const SyncedFileAppender& SystemSyncedFileAppender() {
  static const PosixSyncedFileAppender appender;
  return appender;
}

bool MakeReadOnly(const std::string& path) {
  return chmod(path.c_str(), 0444) == 0 && geteuid() != 0;
}

void SetTimeZone(const char* name) {
  setenv("TZ", name, 1);
  tzset();
}

}  // namespace quillaven::testing
