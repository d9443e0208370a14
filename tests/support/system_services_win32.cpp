// The core's tests' platform services on Windows: the Win32 layer's.
#include <windows.h>

#include <stdlib.h>
#include <time.h>

#include "platform/win32/file_appender_win32.h"
#include "platform/win32/file_reader_win32.h"
#include "platform/win32/file_replacer_win32.h"
#include "platform/win32/synced_file_appender_win32.h"
#include "system_services.h"

namespace quillaven::testing {

const FileReplacer& SystemFileReplacer() {
  static const Win32FileReplacer replacer;
  return replacer;
}

const FileReader& SystemFileReader() {
  static const Win32FileReader reader;
  return reader;
}

// A read-only file stops every user of Windows, the administrators included.
const FileAppender& SystemFileAppender() {
  static const Win32FileAppender appender;
  return appender;
}

const SyncedFileAppender& SystemSyncedFileAppender() {
  static const Win32SyncedFileAppender appender;
  return appender;
}

bool MakeReadOnly(const std::string& path) {
  return SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY) != 0;
}

void SetTimeZone(const char* name) {
  _putenv_s("TZ", name);
  _tzset();
}

}  // namespace quillaven::testing
