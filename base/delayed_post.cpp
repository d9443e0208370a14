// DelayedPost: one thread waits for the earliest due time and posts what has come due.
#include "base/delayed_post.h"

#include <vector>

namespace quillaven {

DelayedPost::DelayedPost(EventLoop& loop) : loop_(loop) {}

DelayedPost::~DelayedPost() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DelayedPost::PostAfter(std::chrono::milliseconds delay, std::function<void()> work) {
  if (delay.count() <= 0) {
    loop_.Post(std::move(work));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (ending_) return;
    due_.emplace(std::make_pair(Clock::now() + delay, asked_++), std::move(work));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void DelayedPost::Clear() {
  std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    dropped.swap(due_);
  }
  changed_.notify_all();
}

// Waits for the earliest due time, or a change; what has come due is posted outside the lock,
// so work that asks for another delay never waits on it.
void DelayedPost::Run() {
  std::unique_lock lock(mutex_);
  while (!ending_) {
    if (due_.empty()) {
      changed_.wait(lock);
      continue;
    }
    const auto next = due_.begin()->first.first;
    if (Clock::now() < next) {
      changed_.wait_until(lock, next);
      continue;
    }
    std::vector<std::function<void()>> ready;
    for (auto it = due_.begin(); it != due_.end() && it->first.first <= Clock::now();)
      ready.push_back(std::move(it->second)), it = due_.erase(it);
    lock.unlock();
    for (auto& work : ready) loop_.Post(std::move(work));
    lock.lock();
  }
}

}  // namespace quillaven
