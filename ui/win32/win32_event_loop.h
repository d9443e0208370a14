// Win32EventLoop: the core's EventLoop over the thread's message queue: posted work waits in a
// queue of its own and a message to a message-only window runs it on the window's thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "interfaces/event_loop.h"
#include "ui/win32/win32_window.h"

namespace quillaven {

class Win32EventLoop : public EventLoop, private Win32Window {
 public:
  // Made on the window's thread, which runs the work from then on.
  Win32EventLoop();
  // Work still waiting is dropped.
  ~Win32EventLoop() override;

  void Post(std::function<void()> work) override;

 private:
  LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
  void RunWaiting();

  std::mutex mutex_;
  std::deque<std::function<void()>> waiting_;
  HWND target_ = nullptr;  // read by other threads under mutex_
};

}  // namespace quillaven
