// WebPrinterStates: one thread lists the printers, asks for the default and each one's state, and
// answers every request that waited for the round.
#include "endpoint/web_printer_states.h"

#include <chrono>
#include <utility>

namespace quillaven {

WebPrinterStates::WebPrinterStates(PrinterCatalog& catalog, const PrintService* service)
    : catalog_(catalog), service_(service) {}

WebPrinterStates::~WebPrinterStates() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    waiting_.clear();
    if (status_) status_->CutOffAt(std::chrono::steady_clock::now());
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WebPrinterStates::Ask(Answer answer) {
  {
    std::lock_guard lock(mutex_);
    if (ending_) return;
    if (!status_ && service_ != nullptr) status_ = service_->NewStatus();
    waiting_.push_back(std::move(answer));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

std::string WebPrinterStates::StateText(const PrinterStatus& status) {
  if (status.presence != PrinterStatus::Presence::kPresent) return "unknown";
  switch (status.state) {
    case PrinterStatus::State::kIdle:
      return "idle";
    case PrinterStatus::State::kPrinting:
      return "printing";
    case PrinterStatus::State::kStopped:
      return "stopped";
  }
  return "unknown";
}

void WebPrinterStates::Run() {
  for (;;) {
    std::vector<Answer> answers;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
      if (ending_) return;
      answers.swap(waiting_);
    }
    const auto printers = Round();
    for (const auto& answer : answers) answer(printers);
  }
}

// A spooler that leaves one question unanswered is not asked the rest: the round stays short.
std::optional<std::vector<WebPrinter>> WebPrinterStates::Round() {
  std::vector<std::string> names;
  int errorCode = 0;
  if (!catalog_.EnumPrinters(names, errorCode)) return std::nullopt;
  const std::optional<std::string> byDefault = catalog_.DefaultPrinter();
  std::vector<WebPrinter> printers;
  bool answering = status_ != nullptr;
  for (auto& name : names) {
    WebPrinter printer{std::move(name), "unknown", false};
    printer.isDefault = byDefault && *byDefault == printer.name;
    if (answering) {
      const PrinterStatus status = status_->QueryPrinter(printer.name);
      answering = status.presence != PrinterStatus::Presence::kNoAnswer &&
                  status.presence != PrinterStatus::Presence::kUnreachable;
      printer.state = StateText(status);
    }
    printers.push_back(std::move(printer));
  }
  return printers;
}

}  // namespace quillaven
