// WebJobWriters: a few threads that write web pages' jobs to disk, so that the flushes of jobs
// sent at once from several pages overlap instead of waiting one behind the other on the
// server's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillaven {

// How many jobs are written at once: enough for the flushes of a burst to share the disk's
// commits, few enough to cost nothing while idle.
inline constexpr std::size_t kWebJobWriters = 4;

class WebJobWriters {
 public:
  // threads: how many; 0: each work runs at once on the thread that gives it.
  explicit WebJobWriters(std::size_t threads);
  // Stops first.
  ~WebJobWriters();
  WebJobWriters(const WebJobWriters&) = delete;
  WebJobWriters& operator=(const WebJobWriters&) = delete;

  // Runs work on one of the threads, in the order given; from any thread. Nothing once stopped.
  void Write(std::function<void()> work);
  // The work given so far is done, then the threads end.
  void Stop();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable given_;
  std::deque<std::function<void()>> work_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quillaven
