// WebPrinterStates: the printers web pages may print on, each with its state and whether it is the
// spooler's default, asked off the window's and the server's threads, each question within the
// print service's bound.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/print_service.h"
#include "interfaces/printer_catalog.h"

namespace quillaven {

// What a page is told of one printer.
struct WebPrinter {
  std::string name;
  std::string state;  // "idle", "printing", "stopped", or "unknown" when the spooler did not tell
  bool isDefault = false;
};

class WebPrinterStates {
 public:
  // The printers as catalog lists them (it is this object's alone from now on), their states
  // through a status reader of service's own (none: every state is unknown); none: the list
  // could not be had.
  using Answer = std::function<void(const std::optional<std::vector<WebPrinter>>&)>;

  WebPrinterStates(PrinterCatalog& catalog, const PrintService* service);
  // Cuts a question in progress short and waits for the thread; answers not yet given are
  // dropped.
  ~WebPrinterStates();
  WebPrinterStates(const WebPrinterStates&) = delete;
  WebPrinterStates& operator=(const WebPrinterStates&) = delete;

  // From any thread: answer is called once, on this object's thread, with the printers as the
  // next round finds them; requests that come during a round share the next one. Once a printer's
  // state goes unanswered, the rest are not asked and are unknown too.
  void Ask(Answer answer);

  // The state a page is told for status.
  static std::string StateText(const PrinterStatus& status);

 private:
  void Run();
  std::optional<std::vector<WebPrinter>> Round();

  PrinterCatalog& catalog_;
  const PrintService* service_;
  std::unique_ptr<SpoolerStatus> status_;  // the thread's own
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Answer> waiting_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace quillaven
