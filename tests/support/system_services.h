// The platform's own services for the core's tests, from the layer of the platform they are built
// for (system_services_posix.cpp on Linux, system_services_win32.cpp on Windows), so each test
// runs unchanged on both.
#pragma once

#include <string>

#include "interfaces/file_appender.h"
#include "interfaces/file_reader.h"
#include "interfaces/file_replacer.h"
#include "interfaces/synced_file_appender.h"

namespace quillaven::testing {

// The platform's replacer of a file's whole content.
const FileReplacer& SystemFileReplacer();
// The platform's reader of a small regular file, as the settings file is read.
const FileReader& SystemFileReader();
// The platform's appender of a line to an existing file, as the run log writes.
const FileAppender& SystemFileAppender();
// The platform's appender that syncs each line to the disk, as the job record writes.
const SyncedFileAppender& SystemSyncedFileAppender();
// Makes the file at path read-only, so a save to it fails; false where this process may write it
// all the same (the superuser on Linux).
bool MakeReadOnly(const std::string& path);
// Sets the time zone of this process's clock by its TZ name ("UTC").
void SetTimeZone(const char* name);

}  // namespace quillaven::testing
