// The cost of one run-log message as the program writes it: open, append and close, per message.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "logs/file_log.h"
#include "logs/ulogs.h"
#include "platform/posix/file_appender_posix.h"

int main(int argc, char** argv) {
  using namespace quillaven;
  const int messages = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::string folder = (std::filesystem::temp_directory_path() / "quillaven-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  const PosixFileAppender appender;
  TFileLog log({kLogChannel}, folder + "/run.log", appender);
  SetLog(&log);
  const std::string message = "Lock file successfully: /home/user/quillaven/jobs/label-0001.prn";
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < messages; ++i) ToLog(kLogChannel, message);
  const double total =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("run-log message: %.2f us per message (%d messages of %zu bytes)\n",
              total * 1e6 / messages, messages, message.size());
  std::filesystem::remove_all(folder);
  return 0;
}
