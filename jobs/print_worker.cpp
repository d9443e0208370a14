// PrintWorker: the press on its thread, its lines queued for the window's thread.
#include "jobs/print_worker.h"

namespace quillaven {

PrintWorker::PrintWorker(Job& job, int copies, const PrintService& service,
                         std::chrono::milliseconds followInterval)
    : job_(job), copies_(copies), service_(service), followInterval_(followInterval) {}

void PrintWorker::Run() {
  try {
    const auto spooler = service_.NewSpooler();
    const auto status = service_.NewStatus();
    report_ = PrintPress(job_, copies_, *spooler, *status, *this, stop_, followInterval_).Run();
  } catch (...) {
    error_ = std::current_exception();
  }
  emit finished();
}

std::vector<std::string> PrintWorker::TakeLines() {
  std::lock_guard lock(linesMutex_);
  return std::exchange(lines_, {});
}

// One notice per batch: the panel takes every line waiting when it comes.
void PrintWorker::Log(const std::string& line) {
  bool first = false;
  {
    std::lock_guard lock(linesMutex_);
    first = lines_.empty();
    lines_.push_back(line);
  }
  if (first) emit linesReady();
}

void PrintWorker::Progress(std::uint64_t handed, std::uint64_t total) {
  const int percent = total == 0 ? 100 : static_cast<int>(handed * 100 / total);
  if (percent == percent_) return;
  percent_ = percent;
  emit progressed(percent);
}

}  // namespace quillaven
