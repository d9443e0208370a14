// The core's EventLoop over Qt's: posted work runs as a queued call to a context object on the
// window's thread, and is dropped if that object has gone.
#pragma once

#include <QObject>

#include "interfaces/event_loop.h"

namespace quillaven {

class QtEventLoop : public EventLoop {
 public:
  explicit QtEventLoop(QObject* context) : context_(context) {}
  void Post(std::function<void()> work) override {
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
  }

 private:
  QObject* context_;
};

}  // namespace quillaven
