// A request to stop, raised from any thread, that a thread waiting on it notices at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillaven {

class StopFlag {
 public:
  void Raise() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    raisedEvent_.notify_all();
  }
  bool Raised() const {
    std::lock_guard lock(mutex_);
    return raised_;
  }
  // Waits until the flag is raised or timeout has passed; true when it is raised.
  bool WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return raisedEvent_.wait_for(lock, timeout, [this] { return raised_; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable raisedEvent_;
  bool raised_ = false;
};

}  // namespace quillaven
