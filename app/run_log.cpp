// Naming, creating and registering the run log.
#include "app/run_log.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/program_paths.h"
#include "interfaces/file_system_path.h"
#include "logs/file_log.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

// Run logs live until the process ends, registered or not, like every sink of the program.
TFileLog* KeepForever(std::unique_ptr<TFileLog> log) {
  // Allocated once and never deleted, so no static destructor closes a log during exit. When the
  // vector grows it moves only the owning pointers, so addresses returned earlier stay valid.
  static auto* kept = new std::vector<std::unique_ptr<TFileLog>>;
  kept->push_back(std::move(log));
  return kept->back().get();
}

}  // namespace

std::string RunLogFileName(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
  // localtime returns a pointer to shared storage, so the result is copied at once.
  const std::tm local = *std::localtime(&seconds);
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0: 5 March 2024, 14:07:09.042 gives
  // 20240305140709042.log.
  std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d%03d.log", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return name;
}

std::string RunLogFolder(const std::string& exeDir) { return SubfolderPath(exeDir, "log"); }

void OpenRunLog(const std::string& exeDir, const FileAppender& appender) {
  const std::string logDir = RunLogFolder(exeDir);
  std::error_code ignored;
  std::filesystem::create_directory(FileSystemPath(logDir), ignored);
  const std::string path = logDir + RunLogFileName(std::chrono::system_clock::now());
  SetLog(KeepForever(std::make_unique<TFileLog>(TChannels{kLogChannel}, path, appender)));
}

}  // namespace quillaven
