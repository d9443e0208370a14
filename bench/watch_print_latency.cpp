// From a ticket renamed into the watched jobs folder until the print service has taken the job's
// document (its spool file closed), job after job; beside it `lp -o raw` submitting the same file,
// timed to the same moment. Prints "median_us p90_us" for each of the two on one line.
// Usage: watch_print_latency RUNS JOBS_DIR SPOOL_DIR PRINTER
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Waits until a file whose name starts with "d" is closed after writing in the spool folder, or a
// file named gone is deleted from the watched folder; at most 30 s. False when neither came.
bool WaitFor(int inotify, int watch, const std::string& gone) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  alignas(inotify_event) char buffer[16 * 1024];
  while (Clock::now() < end) {
    const ssize_t got = read(inotify, buffer, sizeof buffer);
    if (got <= 0) continue;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->len == 0) continue;
      const std::string name = event->name;
      if (gone.empty() && event->wd == watch && (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) &&
          name[0] == 'd')
        return true;
      if (!gone.empty() && (event->mask & IN_DELETE) && name == gone) return true;
    }
  }
  return false;
}

long Percentile(std::vector<long> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * (values.size() - 1))];
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const int runs = std::stoi(argv[1]);
  const std::string jobs = argv[2], spool = argv[3], printer = argv[4];
  const int inotify = inotify_init1(IN_CLOEXEC);
  const int spoolWatch = inotify_add_watch(inotify, spool.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  const int jobsWatch = inotify_add_watch(inotify, jobs.c_str(), IN_DELETE);
  if (inotify < 0 || spoolWatch < 0 || jobsWatch < 0) return 2;
  std::vector<long> watched, lp;
  int failed = 0;
  const std::string bytes(4096, 'L');
  for (int run = 0; run < runs; ++run) {
    // The ticket, renamed in; then its document taken, then its files deleted once printed.
    const std::string data = jobs + "/b" + std::to_string(run) + ".prn";
    Write(data, bytes);
    Write(jobs + "/.ticket.tmp",
          "file=" + data + "\nname=Bench\nprinter=" + printer + "\ncopies=1\n");
    const auto start = Clock::now();
    fs::rename(jobs + "/.ticket.tmp", data + ".job");
    if (!WaitFor(inotify, spoolWatch, "")) ++failed;
    watched.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
    if (!WaitFor(inotify, spoolWatch, "b" + std::to_string(run) + ".prn")) ++failed;
    // lp with the same file, timed to the same moment.
    const std::string copy = jobs + "/../lp.prn";
    Write(copy, bytes);
    const auto lpStart = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
      std::freopen("/dev/null", "w", stdout);  // lp's "request id" line is not a figure
      execlp("lp", "lp", "-d", printer.c_str(), "-o", "raw", "-t", "Bench", copy.c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!WaitFor(inotify, spoolWatch, "")) ++failed;
    lp.push_back(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - lpStart).count());
    int status = 0;
    waitpid(child, &status, 0);
  }
  std::printf("%ld %ld %ld %ld %d\n", Percentile(watched, 0.5), Percentile(watched, 0.9),
              Percentile(lp, 0.5), Percentile(lp, 0.9), failed);
  return 0;
}
