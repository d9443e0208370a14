// BoundedCalls: one worker thread, a queue of numbered calls, and waits that give up.
#include "platform/win32/bounded_calls.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace quillaven {
namespace {

// How long going away waits for the queue to empty before leaving the thread to it.
inline constexpr std::chrono::milliseconds kDrainWait{2000};

}  // namespace

struct BoundedCalls::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<std::uint64_t, std::function<void()>>> queue;
  std::uint64_t queued = 0;    // number of the last call queued
  std::uint64_t finished = 0;  // number of the last call finished; calls finish in order
  std::uint64_t overdue = 0;   // number of the last call a wait gave up on
  bool stopping = false;

  bool Idle() const { return finished == queued; }

  // The worker: runs the queue until stopping and empty. What a call throws is its own affair.
  void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      auto [number, call] = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      try {
        call();
      } catch (...) {
      }
      call = nullptr;  // what it holds goes here, outside the lock
      lock.lock();
      finished = number;
      changed.notify_all();
    }
  }
};

BoundedCalls::BoundedCalls()
    : state_(std::make_shared<State>()), worker_([state = state_] { state->Work(); }) {}

// A worker whose calls have all ended returns at once and is joined, so no thread of it is still
// ending while the process ends; one kept by a hanging call is left to finish on its own.
BoundedCalls::~BoundedCalls() {
  bool drained = false;
  {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
    drained = state_->changed.wait_for(lock, kDrainWait, [this] { return state_->Idle(); });
  }
  if (drained)
    worker_.join();
  else
    worker_.detach();
}

bool BoundedCalls::Run(std::function<void()> call, std::chrono::milliseconds bound) {
  std::unique_lock lock(state_->mutex);
  if (state_->overdue > state_->finished) return false;
  const std::uint64_t number = ++state_->queued;
  state_->queue.emplace_back(number, std::move(call));
  state_->changed.notify_all();
  if (state_->changed.wait_for(lock, bound, [&] { return state_->finished >= number; }))
    return true;
  state_->overdue = number;
  return false;
}

void BoundedCalls::Post(std::function<void()> call) {
  std::lock_guard lock(state_->mutex);
  state_->queue.emplace_back(++state_->queued, std::move(call));
  state_->changed.notify_all();
}

}  // namespace quillaven
