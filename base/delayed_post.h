// DelayedPost: work posted to an event loop once a delay has passed, timed by a thread of the
// core's own, so a model can look again later (a waiting ticket, an idle connection) without a
// timer of the platform's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "interfaces/event_loop.h"

namespace quillaven {

class DelayedPost {
 public:
  using Clock = std::chrono::steady_clock;

  // Work goes to loop; the timing thread starts with the first delay asked for.
  explicit DelayedPost(EventLoop& loop);
  // Ends the timing thread; work whose time has not come is dropped, never posted.
  ~DelayedPost();
  DelayedPost(const DelayedPost&) = delete;
  DelayedPost& operator=(const DelayedPost&) = delete;

  // Posts work to the loop once delay has passed (at once for a delay of 0 or less). Safe from
  // any thread. Work posted for the same moment is posted in the order it was asked for.
  void PostAfter(std::chrono::milliseconds delay, std::function<void()> work);
  // Drops every piece whose time has not come yet.
  void Clear();

 private:
  void Run();

  EventLoop& loop_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Keyed by due time, then by the order asked, so equal times keep their order.
  std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> due_;
  std::uint64_t asked_ = 0;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quillaven
