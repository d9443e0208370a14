// PressThread: one press of a job run on a thread of its own, its notices handed to the window's
// thread through the event loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/event_loop.h"
#include "interfaces/print_service.h"
#include "jobs/print_press.h"
#include "jobs/stop_flag.h"

namespace quillaven {

// What the window's thread is told of a press, in the order the press tells it; none of it comes
// after the PressThread has gone.
struct PressNotices {
  std::function<void()> linesReady;                        // lines wait to be taken
  std::function<void(int percent)> progressed;             // share of the bytes handed over, 0..100
  std::function<void(int copy, int copies)> sending;       // copy number copy is being sent
  std::function<void(int waiting, int handed)> following;  // sent; waiting of handed not ended
  std::function<void()> finished;                          // the press has ended, exactly once
};

// The run log is written by the window's thread only: the press's lines wait here, in order,
// until they are taken (TakeLines), so no line is lost and none is written from two threads.
class PressThread : private PressListener {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the press of copies of job at once, through a spooler and a status reader of its own.
  // job, its files held, outlives the thread.
  PressThread(Job& job, int copies, const PrintService& service, EventLoop& loop,
              PressNotices notices, std::chrono::milliseconds followInterval = kFollowInterval);
  // Waits for the thread, which must have ended or be about to (see Abandon).
  ~PressThread() override;
  PressThread(const PressThread&) = delete;
  PressThread& operator=(const PressThread&) = delete;

  // Cancel: stops the press and cancels its copies that have not ended. Safe from any thread.
  void Stop() { stop_.Raise(StopKind::kCancel); }
  // The program ends: stops the press; copies the spooler has accepted stay with it.
  void Leave() { stop_.Raise(StopKind::kLeave); }
  // Waits until deadline at most for the press to end; true when it has.
  bool WaitEnded(Clock::time_point deadline);
  // Waits for the thread of a press that has ended (or is about to).
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // The press does not end: the thread is left to itself and this object, and the job it uses,
  // are never freed (see Abandon of the panel).
  void Abandon();

  // The lines the press has written since the last call, oldest first.
  std::vector<std::string> TakeLines();
  // How the press ended, and what it raised instead, if anything; read once it has ended.
  const PressReport& Report() const { return report_; }
  std::exception_ptr Error() const { return error_; }

 private:
  void Run(Job& job, int copies, const PrintService& service);
  void Notify(std::function<void()> notice);
  void Log(const std::string& line) override;
  void Progress(std::uint64_t handed, std::uint64_t total) override;
  void Sending(int copy, int copies) override;
  void Following(int waiting, int handed) override;

  EventLoop& loop_;
  PressNotices notices_;
  std::chrono::milliseconds followInterval_;
  StopFlag stop_;
  Lifetime lifetime_;       // notices still waiting in the loop are dropped once this has gone
  bool abandoned_ = false;  // window's thread only
  std::mutex mutex_;
  std::condition_variable endedEvent_;
  bool ended_ = false;
  std::vector<std::string> lines_;
  int percent_ = -1;
  PressReport report_;
  std::exception_ptr error_;
  std::thread thread_;
};

}  // namespace quillaven
