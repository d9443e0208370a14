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

// Told on the window's thread of a press, in the order the press tells it; nothing comes after
// the PressThread has gone.
class PressThreadListener {
 public:
  virtual ~PressThreadListener() = default;
  // Lines wait to be taken (TakeLines).
  virtual void PressLinesReady() = 0;
  // `percent` (0..100) of the bytes are with the spooler.
  virtual void PressProgressed(int percent) = 0;
  // Copy number `copy` of `copies` is being sent.
  virtual void PressSending(int copy, int copies) = 0;
  // Every copy is sent; `waiting` of the `handed` ones have not ended in the spooler yet.
  virtual void PressFollowing(int waiting, int handed) = 0;
  // The press has ended; told exactly once, last.
  virtual void PressFinished() = 0;
};

// The run log is written by the window's thread only: the press's lines wait here, in order,
// until they are taken (TakeLines), so no line is lost and none is written from two threads.
class PressThread : private PressListener {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the press of copies of job at once, through a spooler and a status reader of its own.
  // job, its files held, and listener outlive the thread.
  // journal, when there is one, is told of each copy before it is sent (see PrintPress); the
  // thread keeps it as long as it runs.
  PressThread(Job& job, int copies, const PrintService& service, EventLoop& loop,
              PressThreadListener& listener,
              std::chrono::milliseconds followInterval = kFollowInterval,
              std::shared_ptr<PressJournal> journal = nullptr);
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
  // When the press started, and when it ended (read once it has ended), by the wall clock.
  std::chrono::system_clock::time_point StartTime() const { return startTime_; }
  std::chrono::system_clock::time_point EndTime() const { return endTime_; }

 private:
  void Run(Job& job, int copies, const PrintService& service);
  void Notify(std::function<void()> notice);
  void Log(const std::string& line) override;
  void Progress(std::uint64_t handed, std::uint64_t total) override;
  void Sending(int copy, int copies) override;
  void Following(int waiting, int handed) override;

  EventLoop& loop_;
  PressThreadListener& listener_;
  std::chrono::milliseconds followInterval_;
  std::shared_ptr<PressJournal> journal_;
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
  std::chrono::system_clock::time_point startTime_ = std::chrono::system_clock::now();
  std::chrono::system_clock::time_point endTime_;
  std::thread thread_;
};

}  // namespace quillaven
