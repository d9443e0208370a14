// A print service for tests whose spoolers and status readers follow one shared script, safe to
// use from the press's and the poll's threads: a spooler that can pause part-way or fall silent,
// numbers its documents and records its calls; a status that answers for each printer, holds jobs
// or ends them as told, and counts the questions it is asked.
#pragma once

#include <algorithm>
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

inline constexpr int kFirstId = 101;

struct PrintScript {
  std::mutex mutex;
  std::condition_variable changed;
  // The spooler's part.
  bool refuseOpen = false;
  // After this many more opens (-1: never) the service falls silent: every open then fails as
  // `silence` says until the test clears `silent`.
  int opensLeft = -1;
  bool silent = false;
  SpoolerFailure silence = SpoolerFailure::kUnreachable;
  std::vector<std::string> ended;  // the title of each document ended, in order
  std::uint64_t pauseAfter = 0;    // bytes over the press; 0: no pause
  bool paused = false;
  bool released = false;
  std::uint64_t written = 0;
  std::vector<std::string> calls;  // "Open", "Write(n)", "End(id)", "Cancel"
  int cutOffs = 0;                 // of the spoolers' and the status readers' calls
  std::vector<std::thread::id> threads;
  int nextId = kFirstId;
  // The status's part.
  bool holdJobs = false;                 // every job waits while set
  std::map<int, SpoolJobState> endings;  // how a job ends; jobState when not listed
  SpoolJobState jobState = SpoolJobState::kCompleted;
  std::vector<int> cancelled;
  // How a printer stands: as printers names it, else as printer says.
  PrinterStatus printer{PrinterStatus::Presence::kPresent, true, PrinterStatus::State::kIdle};
  std::map<std::string, PrinterStatus> printers;
  std::vector<std::string> printerQueries;
  int jobQueries = 0;
  std::vector<EarlierDocument> earlierQueries;  // each earlier run's document asked about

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
    if (script_.opensLeft == 0) script_.silent = true;
    if (script_.opensLeft >= 0) --script_.opensLeft;
    failure_ = script_.silent ? script_.silence : SpoolerFailure::kRefused;
    return !script_.refuseOpen && !script_.silent;
  }
  bool StartDocument(const std::string& title) override {
    title_ = title;
    return true;
  }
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
    script_.ended.push_back(title_);
    return true;
  }
  int DocumentId() const override { return id_; }
  SpoolerFailure LastFailure() const override { return failure_; }
  // The number the started document will have once ended.
  int StartedId() const override {
    std::lock_guard lock(script_.mutex);
    return script_.nextId;
  }
  void CancelDocument() override {
    std::lock_guard lock(script_.mutex);
    script_.calls.push_back("Cancel");
  }
  void ClosePrinter() override {}
  void CutOffAt(std::chrono::steady_clock::time_point) override {
    script_.Change([this] { ++script_.cutOffs; });
  }

 private:
  PrintScript& script_;
  int id_ = 0;
  std::string title_;
  SpoolerFailure failure_ = SpoolerFailure::kRefused;
};

class ScriptedStatus : public SpoolerStatus {
 public:
  explicit ScriptedStatus(PrintScript& script) : script_(script) {}
  PrinterStatus QueryPrinter(const std::string& name) override {
    PrinterStatus status;
    {
      std::lock_guard lock(script_.mutex);
      script_.printerQueries.push_back(name);
      const auto found = script_.printers.find(name);
      status = found == script_.printers.end() ? script_.printer : found->second;
    }
    script_.changed.notify_all();
    return status;
  }
  SpoolJobState QueryJob(int id) override {
    SpoolJobState state = script_.jobState;
    {
      std::lock_guard lock(script_.mutex);
      ++script_.jobQueries;
      const auto ending = script_.endings.find(id);
      if (std::find(script_.cancelled.begin(), script_.cancelled.end(), id) !=
          script_.cancelled.end())
        state = SpoolJobState::kCancelled;
      else if (script_.holdJobs)
        state = SpoolJobState::kWaiting;
      else if (ending != script_.endings.end())
        state = ending->second;
      else
        state = script_.jobState;
    }
    script_.changed.notify_all();
    return state;
  }
  SpoolJobState QueryEarlierJob(const EarlierDocument& document) override {
    script_.Change([&] { script_.earlierQueries.push_back(document); });
    return QueryJob(document.id);
  }
  bool CancelJob(int id) override {
    {
      std::lock_guard lock(script_.mutex);
      script_.cancelled.push_back(id);
    }
    script_.changed.notify_all();
    return true;
  }
  void CutOffAt(std::chrono::steady_clock::time_point) override {
    script_.Change([this] { ++script_.cutOffs; });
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
  // Every document not ended otherwise stands so until it is cancelled.
  void SetJobState(SpoolJobState state) {
    script.Change([&] { script.jobState = state; });
  }
  void SetPrinter(const std::string& name, PrinterStatus status) {
    script.Change([&] { script.printers[name] = status; });
  }
  // How often the printer named name has been asked about.
  int Asked(const std::string& name) {
    return script.Read<int>([&] {
      return static_cast<int>(
          std::count(script.printerQueries.begin(), script.printerQueries.end(), name));
    });
  }
  // How many documents were cancelled, and how many ended whole.
  int Cancels() {
    return script.Read<int>([&] { return static_cast<int>(script.cancelled.size()); });
  }
  int Documents() {
    return script.Read<int>([&] { return script.nextId - kFirstId; });
  }
  // The titles of the documents ended, in order.
  std::vector<std::string> Ended() {
    return script.Read<std::vector<std::string>>([&] { return script.ended; });
  }
  // The service answers again, or falls silent at once.
  void SetSilent(bool silent) {
    script.Change([&] {
      script.silent = silent;
      script.opensLeft = -1;
    });
  }
  // Waits until holds() is true of the script, for at most timeout; false when it did not.
  bool WaitFor(const std::function<bool()>& holds, std::chrono::milliseconds timeout) {
    std::unique_lock lock(script.mutex);
    return script.changed.wait_for(lock, timeout, holds);
  }
  mutable PrintScript script;
};

}  // namespace quillaven::testing
