// A time by which the calls of an object to the print service end, set from any thread.
#pragma once

#include <atomic>
#include <chrono>

namespace quillaven {

class CallCutoff {
 public:
  using Clock = std::chrono::steady_clock;

  // From now on, calls end by deadline at the latest, a call in progress too; an earlier cut-off
  // stays. Safe from any thread.
  void CutOffAt(Clock::time_point deadline) {
    const Clock::rep wanted = deadline.time_since_epoch().count();
    Clock::rep current = cutoff_.load();
    while (wanted < current && !cutoff_.compare_exchange_weak(current, wanted)) {
    }
  }
  // The deadline of a call that starts now and may take bound: the earlier of the two.
  Clock::time_point DeadlineFor(std::chrono::milliseconds bound) const {
    const Clock::time_point own = Clock::now() + bound;
    const Clock::time_point cutoff{Clock::duration(cutoff_.load())};
    return cutoff < own ? cutoff : own;
  }
  // The cut-off has passed: calls fail at once.
  bool Passed() const { return Clock::now().time_since_epoch().count() >= cutoff_.load(); }

 private:
  std::atomic<Clock::rep> cutoff_{Clock::duration::max().count()};
};

}  // namespace quillaven
