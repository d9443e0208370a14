// The core's EventLoop over Qt's: posted work runs as a queued call to a context object on the
// window's thread, and is dropped if that object has gone or the loop has been closed.
#pragma once

#include <QObject>
#include <mutex>

#include "interfaces/event_loop.h"

namespace quillaven {

class QtEventLoop : public EventLoop {
 public:
  // A loop for the window context, never freed (see EventLoop); the window closes it as it goes.
  static QtEventLoop& ForWindow(QObject* context) { return *new QtEventLoop(context); }

  void Post(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    if (context_ != nullptr)
      QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
  }
  // From now on posted work is dropped, before it reaches Qt: the window and the application
  // object may go while a press left running still posts.
  void Close() {
    std::lock_guard lock(mutex_);
    context_ = nullptr;
  }

 private:
  explicit QtEventLoop(QObject* context) : context_(context) {}

  std::mutex mutex_;
  QObject* context_;
};

}  // namespace quillaven
