// handoff_latency RUNS LOG PROGRAM TICKET...: starts PROGRAM once per run with the next ticket
// path (round the list) and times, from the start, the moment its "Add Job: " line appears in the
// run log LOG and the moment the forwarding start has ended. Prints, in microseconds: the median,
// the 90th percentile and the minimum of both, then the number of failed runs.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

inline constexpr int kWarmUpRuns = 10;
inline constexpr int kGiveUpMilliseconds = 10000;

double MicrosSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The run log from a given offset on, read as it grows.
class LogTail {
 public:
  explicit LogTail(int fd) : fd_(fd) {}
  void SkipToEnd() {
    offset_ = lseek(fd_, 0, SEEK_END);
    text_.clear();
  }
  // Reads what was appended; true once line stands in it as a whole line.
  bool Has(const std::string& line) {
    char block[65536];
    for (ssize_t got; (got = pread(fd_, block, sizeof block, offset_)) > 0; offset_ += got)
      text_.append(block, static_cast<std::size_t>(got));
    for (std::size_t at = text_.find(line); at != std::string::npos;
         at = text_.find(line, at + 1)) {
      const bool starts = at == 0 || text_[at - 1] == '\n';
      const std::size_t end = at + line.size();
      if (starts && end < text_.size() && (text_[end] == '\r' || text_[end] == '\n')) return true;
    }
    return false;
  }

 private:
  int fd_;
  off_t offset_ = 0;
  std::string text_;
};

struct Run {
  double lineMicros;
  double exitMicros;
};

// One forwarding start of program with text; false when it fails or its line never comes.
bool TimeOneRun(const char* program, const std::string& text, LogTail& log, int watch, Run& run) {
  log.SkipToEnd();
  const std::string line = "Add Job: " + text;
  char* arguments[] = {const_cast<char*>(program), const_cast<char*>(text.c_str()), nullptr};
  const auto start = Clock::now();
  pid_t child;
  if (posix_spawn(&child, program, nullptr, nullptr, arguments, environ) != 0) return false;
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  bool lineSeen = false, childEnded = false, ok = exited >= 0;
  while (ok && !(lineSeen && childEnded)) {
    if (!lineSeen && log.Has(line)) {
      run.lineMicros = MicrosSince(start);
      lineSeen = true;
      continue;
    }
    pollfd events[] = {{watch, POLLIN, 0},
                       {exited, static_cast<short>(childEnded ? 0 : POLLIN), 0}};
    if (poll(events, 2, kGiveUpMilliseconds) <= 0) ok = false;
    if (events[0].revents & POLLIN) {
      char buffer[4096];
      [[maybe_unused]] const ssize_t drained = read(watch, buffer, sizeof buffer);
    }
    if (!childEnded && (events[1].revents & POLLIN)) {
      run.exitMicros = MicrosSince(start);
      childEnded = true;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (exited >= 0) close(exited);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: handoff_latency RUNS LOG PROGRAM TICKET...\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int logFd = open(argv[2], O_RDONLY | O_CLOEXEC);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (runs < 1 || logFd < 0 || watch < 0 || inotify_add_watch(watch, argv[2], IN_MODIFY) < 0) {
    std::perror(argv[2]);
    return 1;
  }
  LogTail log(logFd);
  const std::vector<std::string> tickets(argv + 4, argv + argc);
  std::vector<double> lines, exits;
  int failures = 0;
  for (int i = 0; i < kWarmUpRuns + runs; ++i) {
    Run run{};
    const bool ok = TimeOneRun(argv[3], tickets[i % tickets.size()], log, watch, run);
    if (i < kWarmUpRuns) continue;
    if (!ok) {
      ++failures;
      continue;
    }
    lines.push_back(run.lineMicros);
    exits.push_back(run.exitMicros);
  }
  if (lines.empty()) {
    std::printf("0 0 0 0 0 0 %d\n", failures);
    return 1;
  }
  std::printf("%.0f %.0f %.0f %.0f %.0f %.0f %d\n", Percentile(lines, 0.5), Percentile(lines, 0.9),
              Percentile(lines, 0), Percentile(exits, 0.5), Percentile(exits, 0.9),
              Percentile(exits, 0), failures);
  return 0;
}
