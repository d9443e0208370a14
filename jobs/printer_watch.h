// PrinterWatch: the state of every printer the listed jobs name, asked of the spooler by one
// poll off the window's thread, for the job list's panels.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "interfaces/event_loop.h"
#include "interfaces/print_service.h"
#include "interfaces/spooler_status.h"

namespace quillaven {

// How often the watched printers are asked about.
inline constexpr std::chrono::milliseconds kPrinterPollInterval{1000};

// Told on the window's thread of a watched printer whose answer is new or differs from the last.
class PrinterWatchListener {
 public:
  virtual ~PrinterWatchListener() = default;
  virtual void PrinterStateChanged(const std::string& name) = 0;
};

// Lives on the window's thread. Its poll thread, started by the first watch, asks the spooler
// about the watched names through a status reader of its own, one round per interval, and hands
// the answers to the window's thread; a slow spooler therefore never piles up questions.
class PrinterWatch {
 public:
  PrinterWatch(const PrintService& service, EventLoop& loop,
               std::chrono::milliseconds interval = kPrinterPollInterval);
  // Cuts a question in progress short and waits for the poll thread.
  ~PrinterWatch();
  PrinterWatch(const PrinterWatch&) = delete;
  PrinterWatch& operator=(const PrinterWatch&) = delete;

  // listener is told of the printer named name until it unwatches it; a name new to the watch is
  // asked about soon.
  void Watch(const std::string& name, PrinterWatchListener& listener);
  // Once no listener watches name any more, it is asked about no more.
  void Unwatch(const std::string& name, PrinterWatchListener& listener);
  // The last answer about name; nothing before the first one.
  const PrinterStatus* Status(const std::string& name) const;

 private:
  void UpdateNames();
  void Poll();
  // The answers about names, on the poll thread.
  std::vector<std::pair<std::string, PrinterStatus>> Ask(const std::vector<std::string>& names);
  void Apply(const std::vector<std::pair<std::string, PrinterStatus>>& answers);

  EventLoop& loop_;
  std::chrono::milliseconds interval_;
  std::unique_ptr<SpoolerStatus> status_;  // asked on the poll thread only
  Lifetime lifetime_;
  std::mutex mutex_;  // guards names_, stopping_ and asking_ between the two threads
  std::condition_variable wake_;
  std::vector<std::string> names_;  // what the poll thread asks about
  bool asking_ = false;             // a round is due at once
  bool stopping_ = false;
  // Window's thread only.
  std::map<std::string, std::set<PrinterWatchListener*>> watched_;  // name and who watches it
  std::map<std::string, PrinterStatus> answers_;
  bool roundPosted_ = false;
  std::thread thread_;
};

}  // namespace quillaven
