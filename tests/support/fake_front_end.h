// What the core's window models need of a front end, without one: an event loop that the test
// runs by hand, a print service that prints every copy at once, and views that record what they
// are told.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "intake/job_list.h"
#include "interfaces/event_loop.h"
#include "interfaces/print_service.h"

namespace quillaven::testing {

// Posted work waits until the test runs it, on the test's thread, as the window's thread would.
class ManualEventLoop : public EventLoop {
 public:
  // Work still waiting is dropped outside the lock, a batch at a time: dropping a panel may end
  // the printer watch, whose thread can post once more before it is joined.
  ~ManualEventLoop() override {
    for (;;) {
      std::deque<std::function<void()>> dropped;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        dropped.swap(queue_);
      }
    }
  }
  void Post(std::function<void()> work) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    posted_.notify_all();
  }
  // Runs posted work until done() holds, for at most timeout; false when it did not. Between
  // pieces it waits for the next post, and looks at done() again at least every few
  // milliseconds, since a fake may change what done() reads without posting.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (RunOne()) continue;
      std::unique_lock lock(mutex_);
      posted_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); });
    }
    return true;
  }
  bool RunOne() {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return false;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

// Every printer is present and idle, every document is taken whole and printed at once.
class InstantPrintService : public PrintService {
 public:
  class Spooler : public quillaven::Spooler {
   public:
    explicit Spooler(InstantPrintService& service) : service_(service) {}
    bool OpenPrinter(const std::string& name) override { return !name.empty(); }
    bool StartDocument(const std::string&) override { return true; }
    bool StartPage() override { return true; }
    bool Write(const char*, std::size_t size) override {
      written_ += size;
      return true;
    }
    void EndPage() override {}
    // With refuseEmpty, like CUPS, a document without bytes cannot be ended.
    bool EndDocument() override {
      const bool refused = service_.refuseEmpty && written_ == 0;
      written_ = 0;
      if (refused) return false;
      std::lock_guard lock(service_.mutex_);
      id_ = ++service_.documents_;
      return true;
    }
    int DocumentId() const override { return id_; }
    int StartedId() const override {
      std::lock_guard lock(service_.mutex_);
      return service_.documents_ + 1;
    }
    void CancelDocument() override {}
    void ClosePrinter() override {}

   private:
    InstantPrintService& service_;
    int id_ = 0;
    std::size_t written_ = 0;
  };
  class Status : public SpoolerStatus {
   public:
    PrinterStatus QueryPrinter(const std::string&) override {
      return {PrinterStatus::Presence::kPresent, true, PrinterStatus::State::kIdle};
    }
    SpoolJobState QueryJob(int) override { return SpoolJobState::kCompleted; }
    bool CancelJob(int) override { return true; }
  };

  std::unique_ptr<quillaven::Spooler> NewSpooler() const override {
    return std::make_unique<Spooler>(const_cast<InstantPrintService&>(*this));
  }
  std::unique_ptr<SpoolerStatus> NewStatus() const override { return std::make_unique<Status>(); }
  int Documents() const {
    std::lock_guard lock(mutex_);
    return documents_;
  }
  // Set before printing: documents without bytes are refused, as CUPS refuses them.
  bool refuseEmpty = false;

 private:
  mutable std::mutex mutex_;
  int documents_ = 0;
};

// Records each notice of the job list as one line: "added frmJobs1", "changed frmJobs1 status";
// each press's end is kept whole, apart.
class RecordingJobListObserver : public JobListObserver {
 public:
  void JobListed(JobPanel& panel) override { notices.push_back("added " + panel.Name()); }
  void JobChanged(JobPanel& panel, JobChange what) override {
    static const char* const names[] = {"status",   "printer state", "progress",
                                        "printing", "copies",        "hidden"};
    notices.push_back("changed " + panel.Name() + " " + names[static_cast<int>(what)]);
  }
  void PressEnded(JobPanel&, const PressEnd& end) override { ends.push_back(end); }
  void JobRemoved(JobPanel& panel) override { notices.push_back("removed " + panel.Name()); }
  std::vector<std::string> notices;
  std::vector<PressEnd> ends;
};

// Records what the window model asks of its window.
class RecordingWindowView : public MainWindowView {
 public:
  void ShowJobsPage() override { calls.push_back("jobs page"); }
  void ShowMinimizeOnExit(bool ticked) override { calls.push_back(ticked ? "tick" : "untick"); }
  void ShowWatchJobs(bool ticked) override { calls.push_back(ticked ? "watch" : "unwatch"); }
  void ShowAutoPrint(bool ticked) override { calls.push_back(ticked ? "auto" : "unauto"); }
  void AppendMemoLine(const std::string& line) override { memo.push_back(line); }
  void MinimizeToTray() override { calls.push_back("to tray"); }
  void RequestClose() override { calls.push_back("close"); }
  std::vector<std::string> calls;
  std::vector<std::string> memo;
};

}  // namespace quillaven::testing
