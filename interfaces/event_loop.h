// The window's event loop as the core sees it: work posted from any thread runs on the window's
// thread, one piece after another, in the order it was posted.
#pragma once

#include <functional>
#include <memory>

namespace quillaven {

// An event loop is never freed while the process runs: a press the program's end left running
// may post to it until the process ends. Once its window has gone, posted work is dropped.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Safe from any thread; work runs later on the window's thread, never inside this call. What
  // work raises goes to the standard exception box, and the loop goes on.
  virtual void Post(std::function<void()> work) = 0;
};

// Posted work that must not outlive its object checks a token of it: an object keeps a Lifetime
// and posts work through it, which is dropped once the object has gone. Objects and the work
// posted for them both live on the window's thread.
class Lifetime {
 public:
  std::function<void()> Guard(std::function<void()> work) const {
    return [alive = std::weak_ptr<char>(token_), work = std::move(work)] {
      if (alive.lock()) work();
    };
  }

 private:
  std::shared_ptr<char> token_ = std::make_shared<char>();
};

}  // namespace quillaven
