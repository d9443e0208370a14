// A request to stop a press, raised from any thread, that a thread waiting on it notices at once
// and that cuts the press's waits on the print service short.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "interfaces/print_service_bounds.h"

namespace quillaven {

enum class StopKind {
  kCancel,  // Cancel: the press's copies that have not ended are cancelled
  kLeave,   // the program ends: copies the spooler has accepted stay with it
};

// Told once a stop flag is raised, on the raising thread, under the flag's lock.
class StopListener {
 public:
  virtual ~StopListener() = default;
  // The press's waits on the print service must end by deadline.
  virtual void StopRaised(std::chrono::steady_clock::time_point deadline) = 0;
};

class StopFlag {
 public:
  using Clock = std::chrono::steady_clock;

  // Raises the flag (the first raise decides its kind); whatever waits on the print service for
  // the press gives up within kStopBound from now.
  void Raise(StopKind kind = StopKind::kCancel) {
    {
      std::lock_guard lock(mutex_);
      if (raised_) return;
      raised_ = true;
      kind_ = kind;
      deadline_ = Clock::now() + kStopBound;
      if (listener_) listener_->StopRaised(deadline_);
    }
    raisedEvent_.notify_all();
  }
  bool Raised() const {
    std::lock_guard lock(mutex_);
    return raised_;
  }
  // Raised by Cancel: copies handed to the spooler that have not ended are to be cancelled.
  bool CancelsHanded() const {
    std::lock_guard lock(mutex_);
    return raised_ && kind_ == StopKind::kCancel;
  }
  // Waits until the flag is raised or timeout has passed; true when it is raised.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return raisedEvent_.wait_for(lock, timeout, [this] { return raised_; });
  }
  // listener is told the time by which the press's waits must end once the flag is raised, at
  // once when it is raised already; on the raising thread, under the flag's lock, so it is never
  // told after it has been replaced. None: no one is told.
  void Listen(StopListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
    if (raised_ && listener_) listener_->StopRaised(deadline_);
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable raisedEvent_;
  bool raised_ = false;
  StopKind kind_ = StopKind::kCancel;
  Clock::time_point deadline_;
  StopListener* listener_ = nullptr;
};

}  // namespace quillaven
