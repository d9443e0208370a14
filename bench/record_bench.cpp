// The job record's costs: one line written (appended and synced to the disk) beside one run-log
// message in the same folder, and the record of 100,000 jobs read at the start; or only such a
// record written, for a start of the program to read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logs/file_log.h"
#include "logs/ulogs.h"
#include "platform/posix/file_appender_posix.h"
#include "platform/posix/file_replacer_posix.h"
#include "platform/posix/synced_file_appender_posix.h"
#include "record/job_record.h"
#include "record/record_line.h"

namespace {

using namespace quillaven;
using Clock = std::chrono::steady_clock;

double Microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

RecordEntry Listing(int i, RecordTime at) {
  RecordEntry entry;
  entry.id = "18f2a6c1e00-" + std::to_string(0x9e3779b97f4a7c15ull * (i + 1));
  entry.origin = JobOrigin::kWatch;
  entry.name = "label-" + std::to_string(i);
  entry.printer = "Zebra_ZD420";
  entry.ticketPath = "/home/user/quillaven/jobs/label-" + std::to_string(i) + ".job";
  entry.dataPath = "/home/user/quillaven/jobs/label-" + std::to_string(i) + ".prn";
  entry.data = {{2049, 1000000u + i}, 1834, 1798940000123456789};
  entry.copiesAsked = 3;
  entry.listedAt = at;
  return entry;
}

PressEnd Printed(RecordTime at, int i) {
  PressEnd end;
  end.copiesAsked = end.copiesPrinted = 3;
  end.spoolerJobs = {3 * i, 3 * i + 1, 3 * i + 2};
  end.started = end.ended = at;
  return end;
}

// Writes as the program will for each job: its listing and its end, each synced, beside the one
// run-log message, in the same folder.
void WriteFigures(const std::string& folder, int jobs) {
  const PosixFileAppender logAppender;
  TFileLog log({kLogChannel}, folder + "/run.log", logAppender);
  SetLog(&log);
  const PosixSyncedFileAppender appender;
  const PosixFileReplacer replacer;
  JobRecord record(folder + "/history.rec", appender, replacer);
  record.Open(RecordTime(), kDefaultKeepHistoryDays);
  const RecordTime now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  std::vector<double> lines, messages;
  for (int i = 0; i < jobs; ++i) {
    const RecordEntry entry = Listing(i, now);
    auto start = Clock::now();
    record.Listed(entry);
    lines.push_back(Microseconds(Clock::now() - start));
    start = Clock::now();
    ToLog(kLogChannel, "Lock file successfully: " + entry.dataPath);
    messages.push_back(Microseconds(Clock::now() - start));
    start = Clock::now();
    record.Ended(entry.id, Printed(now, i));
    lines.push_back(Microseconds(Clock::now() - start));
  }
  SetLog(nullptr);
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  const double line = median(lines), message = median(messages);
  std::printf(
      "record line (append, sync): median %.1f us; run-log message: median %.2f us; "
      "%.0fx (%d jobs, 2 lines each)\n",
      line, message, line / message, jobs);
}

// A record of that many jobs at path, each listed and printed now.
void WriteRecord(const std::string& path, int jobs, RecordTime now) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < jobs; ++i)
    out << RecordLine::Listed(Listing(i, now))
        << RecordLine::Ended(Listing(i, now).id, Printed(now, i));
}

// A record of that many jobs, each listed and printed, read as a start reads it.
void ReadFigures(const std::string& folder, int jobs) {
  const std::string path = folder + "/large.rec";
  const RecordTime now =
      std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
  WriteRecord(path, jobs, now);
  const PosixSyncedFileAppender appender;
  const PosixFileReplacer replacer;
  std::vector<double> reads;
  for (int round = 0; round < 5; ++round) {
    JobRecord record(path, appender, replacer);
    const auto start = Clock::now();
    record.Open(now, kDefaultKeepHistoryDays);
    reads.push_back(Microseconds(Clock::now() - start) / 1000);
    if (record.Entries().size() != static_cast<std::size_t>(jobs)) std::abort();
  }
  std::sort(reads.begin(), reads.end());
  std::printf("record of %d jobs (%.1f MiB) read: median of 5 %.0f ms (fastest %.0f ms)\n", jobs,
              std::filesystem::file_size(path) / 1048576.0, reads[2], reads[0]);
}

}  // namespace

// record_bench [JOBS [WRITTEN]]: the figures; record_bench --write PATH JOBS: only a record of
// JOBS printed jobs written to PATH, for the start-up benchmark.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--write") {
    WriteRecord(
        argv[2], std::atoi(argv[3]),
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()));
    return 0;
  }
  const int jobs = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int written = argc > 2 ? std::atoi(argv[2]) : 500;
  std::string folder = (std::filesystem::temp_directory_path() / "quillaven-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return 1;
  WriteFigures(folder, written);
  ReadFigures(folder, jobs);
  std::filesystem::remove_all(folder);
  return 0;
}
