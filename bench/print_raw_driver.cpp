// print_raw_driver: lists one job from its ticket, locks its files and prints it raw through
// CUPS, writing the run log's lines to stdout. Drives the system test and the benchmark.
//
//   print_raw_driver [--copies N] [--stats] [--fail-write-after BYTES]
//                    [--pause-after BYTES GATE] TICKET
//
// Exit status: 0 when every copy was printed, 1 when one was not, 2 when the job could not be
// listed. --stats writes "idle_hwm_kib=… print_hwm_kib=… print_seconds=…" to stderr.
// --fail-write-after makes the spooler refuse the write that would go past BYTES;
// --pause-after creates GATE.paused once BYTES are written and waits for GATE to exist.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "interfaces/exception.h"
#include "jobs/job.h"
#include "logs/ulogs.h"
#include "platform/cups/cups_spooler.h"
#include "platform/posix/file_locks_posix.h"
#include "platform/posix/iconv_text_converter.h"
#include "platform/posix/open_file_limit.h"

namespace quillaven {
namespace {

class StdoutLog : public TLog {
 public:
  StdoutLog() : TLog({kLogChannel}) {}

 protected:
  void InternalToLog(std::uint8_t, const std::string& message) override {
    std::cout << message << '\n' << std::flush;
  }
};

// Each copy's failure line into the run log, as the press logs what its copies tell it.
class RunLogPrintListener : public RawPrintListener {
 public:
  void Log(const std::string& line) override { ToLog(kLogChannel, line); }
  void Handed(std::size_t) override {}
  bool StopRequested() override { return false; }
};

// The real spooler with the test's faults: a refused write, or a pause the script ends.
class FaultySpooler : public Spooler {
 public:
  explicit FaultySpooler(Spooler& real) : real_(real) {}
  bool OpenPrinter(const std::string& name) override { return real_.OpenPrinter(name); }
  bool StartDocument(const std::string& title) override { return real_.StartDocument(title); }
  bool StartPage() override { return real_.StartPage(); }
  bool Write(const char* data, std::size_t size) override {
    if (failAfter >= 0 && written_ + static_cast<long long>(size) > failAfter) return false;
    const bool written = real_.Write(data, size);
    written_ += static_cast<long long>(size);
    if (pauseAfter >= 0 && written_ >= pauseAfter && !paused_) Pause();
    return written;
  }
  void EndPage() override { real_.EndPage(); }
  bool EndDocument() override { return real_.EndDocument(); }
  void CancelDocument() override { real_.CancelDocument(); }
  void ClosePrinter() override { real_.ClosePrinter(); }

  long long failAfter = -1;
  long long pauseAfter = -1;
  std::string gate;

 private:
  void Pause() {
    paused_ = true;
    std::ofstream(gate + ".paused").put('\n');
    while (!std::filesystem::exists(gate))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  Spooler& real_;
  long long written_ = 0;
  bool paused_ = false;
};

// Peak resident memory of this process so far, in KiB.
long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = -1;
  while (status >> key)
    if (key == "VmHWM:" && status >> value) break;
  return value;
}

int Usage() {
  std::cerr << "usage: print_raw_driver [--copies N] [--stats] [--fail-write-after BYTES] "
               "[--pause-after BYTES GATE] TICKET\n";
  return 2;
}

}  // namespace
}  // namespace quillaven

int main(int argc, char** argv) {
  using namespace quillaven;
  RaiseOpenFileLimit();
  CupsSpooler cups;
  FaultySpooler spooler(cups);
  int copies = 1;
  bool stats = false;
  int i = 1;
  for (; i < argc - 1; ++i) {
    const std::string option = argv[i];
    if (option == "--copies") {
      copies = std::atoi(argv[++i]);
    } else if (option == "--stats") {
      stats = true;
    } else if (option == "--fail-write-after") {
      spooler.failAfter = std::atoll(argv[++i]);
    } else if (option == "--pause-after" && i + 2 < argc - 1) {
      spooler.pauseAfter = std::atoll(argv[++i]);
      spooler.gate = argv[++i];
    } else {
      return Usage();
    }
  }
  if (i != argc - 1) return Usage();

  StdoutLog log;
  SetLog(&log);
  PosixFileLocks locks;
  const IconvTextConverter text;
  try {
    Job job(argv[i], JobServices{locks, text});
    job.LogParameters();
    job.LockFiles();
    const long idle = PeakKib();
    const auto start = std::chrono::steady_clock::now();
    RunLogPrintListener listener;
    bool printed = true;
    for (int copy = 0; copy < copies; ++copy)
      printed = job.PrintRaw(spooler, listener) == RawPrintResult::kPrinted && printed;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (stats)
      std::cerr << "idle_hwm_kib=" << idle << " print_hwm_kib=" << PeakKib()
                << " print_seconds=" << seconds.count() << '\n';
    if (!printed && !cups.LastError().empty()) std::cerr << "cups: " << cups.LastError() << '\n';
    return printed ? 0 : 1;
  } catch (const Exception& error) {
    std::cerr << error.Message() << '\n';
    return 2;
  }
}
