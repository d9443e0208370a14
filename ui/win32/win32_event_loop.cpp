// Win32EventLoop: posted work, one message for each batch that waits.
#include "ui/win32/win32_event_loop.h"

#include "ui/win32/exception_box.h"

namespace quillaven {
namespace {

inline constexpr UINT kRunWaiting = WM_APP + 10;

}  // namespace

Win32EventLoop::Win32EventLoop() {
  CreateOwnWindow("QuillavenEventLoop", std::string(), 0, 0, RECT{0, 0, 0, 0}, HWND_MESSAGE);
  const std::lock_guard<std::mutex> lock(mutex_);
  target_ = Handle();
}

Win32EventLoop::~Win32EventLoop() {
  const std::lock_guard<std::mutex> lock(mutex_);
  target_ = nullptr;
  waiting_.clear();
}

void Win32EventLoop::Post(std::function<void()> work) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (target_ == nullptr) return;
  const bool wasEmpty = waiting_.empty();
  waiting_.push_back(std::move(work));
  if (wasEmpty) PostMessageA(target_, kRunWaiting, 0, 0);
}

LRESULT Win32EventLoop::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunWaiting) return Default(message, wParam, lParam);
  RunWaiting();
  return 0;
}

// Runs what waits now, in order; work posted meanwhile comes with the next message. A piece
// that raises goes to the box, and the next piece still runs.
void Win32EventLoop::RunWaiting() {
  for (;;) {
    std::function<void()> work;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (waiting_.empty()) return;
      work = std::move(waiting_.front());
      waiting_.pop_front();
    }
    try {
      work();
    } catch (...) {
      ShowExceptionBox(std::current_exception());
    }
  }
}

}  // namespace quillaven
