// Runs the window's events while a widget test waits for what it expects.
#pragma once

#include <QApplication>
#include <QThread>
#include <chrono>
#include <functional>

namespace quillaven::testing {

// Runs the window's events until done() holds or the time is up; whether it holds.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace quillaven::testing
