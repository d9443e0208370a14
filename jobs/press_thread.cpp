// PressThread: the press on a std::thread, its lines queued for the window's thread.
#include "jobs/press_thread.h"

#include <utility>

namespace quillaven {

PressThread::PressThread(Job& job, int copies, const PrintService& service, EventLoop& loop,
                         PressThreadListener& listener, std::chrono::milliseconds followInterval,
                         std::shared_ptr<PressJournal> journal)
    : loop_(loop),
      listener_(listener),
      followInterval_(followInterval),
      journal_(std::move(journal)) {
  thread_ = std::thread([this, &job, copies, &service] { Run(job, copies, service); });
}

PressThread::~PressThread() {
  if (thread_.joinable()) thread_.join();
}

// The whole press, then finished, whatever happened.
void PressThread::Run(Job& job, int copies, const PrintService& service) {
  try {
    const auto spooler = service.NewSpooler();
    const auto status = service.NewStatus();
    report_ =
        PrintPress(job, copies, *spooler, *status, *this, stop_, followInterval_, journal_.get())
            .Run();
  } catch (...) {
    error_ = std::current_exception();
    report_.copies = copies;
  }
  endTime_ = std::chrono::system_clock::now();
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  endedEvent_.notify_all();
  Notify([this] { listener_.PressFinished(); });
}

bool PressThread::WaitEnded(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return endedEvent_.wait_until(lock, deadline, [this] { return ended_; });
}

void PressThread::Abandon() {
  abandoned_ = true;
  thread_.detach();
}

// Posted notices run on the window's thread, as Abandon does: none comes after it.
void PressThread::Notify(std::function<void()> notice) {
  loop_.Post(lifetime_.Guard([this, notice = std::move(notice)] {
    if (!abandoned_) notice();
  }));
}

std::vector<std::string> PressThread::TakeLines() {
  std::lock_guard lock(mutex_);
  return std::exchange(lines_, {});
}

// One notice per batch: the window's thread takes every line waiting when it comes.
void PressThread::Log(const std::string& line) {
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    first = lines_.empty();
    lines_.push_back(line);
  }
  if (first) Notify([this] { listener_.PressLinesReady(); });
}

void PressThread::Progress(std::uint64_t handed, std::uint64_t total) {
  const int percent = total == 0 ? 100 : static_cast<int>(handed * 100 / total);
  if (percent == percent_) return;
  percent_ = percent;
  Notify([this, percent] { listener_.PressProgressed(percent); });
}

void PressThread::Sending(int copy, int copies) {
  Notify([this, copy, copies] { listener_.PressSending(copy, copies); });
}

void PressThread::Following(int waiting, int handed) {
  Notify([this, waiting, handed] { listener_.PressFollowing(waiting, handed); });
}

}  // namespace quillaven
