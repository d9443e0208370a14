// A print service for panel tests whose spoolers and status readers follow one shared script,
// safe to use from the press's and the poll's threads: a spooler that can pause part-way, numbers
// its documents and records its calls; a status that holds jobs or ends them as told.
#pragma once

#include <QApplication>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/print_service.h"

namespace quillaven::testing {

struct PrintScript {
  std::mutex mutex;
  std::condition_variable changed;
  // The spooler's part.
  bool refuseOpen = false;
  std::uint64_t pauseAfter = 0;  // bytes over the press; 0: no pause
  bool paused = false;
  bool released = false;
  std::uint64_t written = 0;
  std::vector<std::string> calls;  // "Open", "Write(n)", "End(id)", "Cancel"
  std::vector<std::thread::id> threads;
  int nextId = 101;
  // The status's part.
  bool holdJobs = false;                 // every job waits while set
  std::map<int, SpoolJobState> endings;  // how a job ends; printed when not listed
  std::vector<int> cancelled;
  PrinterStatus printer{PrinterStatus::Presence::kPresent, true, PrinterStatus::State::kIdle};
  std::vector<std::string> printerQueries;

  template <typename Value>
  Value Read(const std::function<Value()>& read) {
    std::lock_guard lock(mutex);
    return read();
  }
  void Change(const std::function<void()>& change) {
    {
      std::lock_guard lock(mutex);
      change();
    }
    changed.notify_all();
  }
  void Release() {
    Change([this] { released = true; });
  }
};

class ScriptedSpooler : public Spooler {
 public:
  explicit ScriptedSpooler(PrintScript& script) : script_(script) {}
  bool OpenPrinter(const std::string&) override {
    std::lock_guard lock(script_.mutex);
    script_.calls.push_back("Open");
    script_.threads.push_back(std::this_thread::get_id());
    return !script_.refuseOpen;
  }
  bool StartDocument(const std::string&) override { return true; }
  bool StartPage() override { return true; }
  // Once the press has written pauseAfter bytes, the next write waits until the test releases
  // it.
  bool Write(const char*, std::size_t size) override {
    std::unique_lock lock(script_.mutex);
    if (script_.pauseAfter != 0 && script_.written >= script_.pauseAfter && !script_.paused) {
      script_.paused = true;
      script_.changed.notify_all();
      script_.changed.wait(lock, [this] { return script_.released; });
    }
    script_.calls.push_back("Write(" + std::to_string(size) + ")");
    script_.written += size;
    return true;
  }
  void EndPage() override {}
  bool EndDocument() override {
    std::lock_guard lock(script_.mutex);
    id_ = script_.nextId++;
    script_.calls.push_back("End(" + std::to_string(id_) + ")");
    return true;
  }
  int DocumentId() const override { return id_; }
  void CancelDocument() override {
    std::lock_guard lock(script_.mutex);
    script_.calls.push_back("Cancel");
  }
  void ClosePrinter() override {}

 private:
  PrintScript& script_;
  int id_ = 0;
};

class ScriptedStatus : public SpoolerStatus {
 public:
  explicit ScriptedStatus(PrintScript& script) : script_(script) {}
  PrinterStatus QueryPrinter(const std::string& name) override {
    std::lock_guard lock(script_.mutex);
    script_.printerQueries.push_back(name);
    return script_.printer;
  }
  SpoolJobState QueryJob(int id) override {
    std::lock_guard lock(script_.mutex);
    for (const int cancelled : script_.cancelled)
      if (cancelled == id) return SpoolJobState::kCancelled;
    if (script_.holdJobs) return SpoolJobState::kWaiting;
    const auto ending = script_.endings.find(id);
    return ending == script_.endings.end() ? SpoolJobState::kCompleted : ending->second;
  }
  bool CancelJob(int id) override {
    std::lock_guard lock(script_.mutex);
    script_.cancelled.push_back(id);
    return true;
  }

 private:
  PrintScript& script_;
};

class ScriptedPrintService : public PrintService {
 public:
  std::unique_ptr<Spooler> NewSpooler() const override {
    return std::make_unique<ScriptedSpooler>(script);
  }
  std::unique_ptr<SpoolerStatus> NewStatus() const override {
    return std::make_unique<ScriptedStatus>(script);
  }
  mutable PrintScript script;
};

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
