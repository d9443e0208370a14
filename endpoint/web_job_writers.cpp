// WebJobWriters: one queue, taken by each thread in turn.
#include "endpoint/web_job_writers.h"

namespace quillaven {

WebJobWriters::WebJobWriters(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Run(); });
}

WebJobWriters::~WebJobWriters() { Stop(); }

void WebJobWriters::Write(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    if (!threads_.empty()) {
      work_.push_back(std::move(work));
      given_.notify_one();
      return;
    }
  }
  work();
}

void WebJobWriters::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  given_.notify_all();
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
}

void WebJobWriters::Run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      given_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      if (work_.empty()) return;
      work = std::move(work_.front());
      work_.pop_front();
    }
    work();
  }
}

}  // namespace quillaven
