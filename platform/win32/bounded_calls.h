// Calls into a service that may stop answering (the print spooler), made one after the other on a
// thread of their own, so the thread that asks waits for each no longer than its bound. A call
// that outlasts its bound goes on on that thread and finishes whenever the service answers; what
// is queued behind it runs after it, in order.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace quillaven {

class BoundedCalls {
 public:
  BoundedCalls();
  // Waits a short while for queued calls to finish, and then for the thread to end; when the
  // service keeps one of them hanging, leaves the thread to finish them on its own.
  ~BoundedCalls();
  BoundedCalls(const BoundedCalls&) = delete;
  BoundedCalls& operator=(const BoundedCalls&) = delete;

  // Runs call on the thread and waits up to bound for it. False when it did not end in time, and
  // at once, without making it, while an earlier call is still past its bound. call must own what
  // it uses: it may outlive this wait.
  bool Run(std::function<void()> call, std::chrono::milliseconds bound);

  // The result of call when it ends within bound; nothing otherwise.
  template <typename Result>
  std::optional<Result> Call(std::function<Result()> call, std::chrono::milliseconds bound) {
    auto result = std::make_shared<std::optional<Result>>();
    if (!Run([call = std::move(call), result] { *result = call(); }, bound)) return std::nullopt;
    return *result;
  }

  // Queues call behind every other without waiting for it: the clean-up after a call that did
  // not end in time runs once that call has.
  void Post(std::function<void()> call);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread worker_;
};

}  // namespace quillaven
