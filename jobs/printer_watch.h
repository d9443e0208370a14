// PrinterWatch: the state of every printer the listed jobs name, asked of the spooler by one
// shared poll off the window's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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

// Lives on the window's thread. Its poll thread asks the spooler about the watched names through
// a status reader of its own, one round per interval, and hands the answers to the window's
// thread; a slow spooler therefore never piles up questions.
class PrinterWatch {
 public:
  using Changed = std::function<void(const std::string& name)>;

  // The watch of the window's panels that print through service: made by the first panel that
  // asks, gone with the last one.
  static std::shared_ptr<PrinterWatch> Shared(const PrintService& service, EventLoop& loop);

  PrinterWatch(const PrintService& service, EventLoop& loop,
               std::chrono::milliseconds interval = kPrinterPollInterval);
  // Cuts a question in progress short and waits for the poll thread.
  ~PrinterWatch();
  PrinterWatch(const PrinterWatch&) = delete;
  PrinterWatch& operator=(const PrinterWatch&) = delete;

  // Watches the printer named name until as many Unwatch calls have come; asks about it soon.
  void Watch(const std::string& name);
  void Unwatch(const std::string& name);
  // The last answer about name; nothing before the first one.
  const PrinterStatus* Status(const std::string& name) const;
  // changed is called, on the window's thread, with each name whose answer is new or differs
  // from the last one; until Unsubscribe with the number this returns.
  int Subscribe(Changed changed);
  void Unsubscribe(int subscription);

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
  std::map<std::string, int> watched_;  // name and how many watch it
  std::map<std::string, PrinterStatus> answers_;
  std::map<int, Changed> subscribers_;
  int nextSubscription_ = 1;
  bool roundPosted_ = false;
  std::thread thread_;
};

}  // namespace quillaven
