// The run log: one file per run in "log" beside the executable, named by its start time.
#pragma once

#include <chrono>
#include <string>

#include "interfaces/file_appender.h"

namespace quillaven {

// "yyyymmddhhnnsszzz.log" for the local time of when.
std::string RunLogFileName(std::chrono::system_clock::time_point when);

// The run logs' folder below exeDir: "log/" on Linux, "log\" on Windows.
std::string RunLogFolder(const std::string& exeDir);

// Creates RunLogFolder(exeDir) when missing, then creates the run log file and registers it on the
// log channel; its lines go through appender, which lives until the process ends. Throws
// EInOutError when the file cannot be created.
void OpenRunLog(const std::string& exeDir, const FileAppender& appender);

}  // namespace quillaven
