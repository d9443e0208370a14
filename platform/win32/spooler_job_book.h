// Which printer holds each document the program's spoolers handed over: the spooler asks about a
// document through a handle of its printer, while the core knows a document by its number alone.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "interfaces/spooler_status.h"

namespace quillaven {

// Shared by the spoolers and status objects of one print service; safe from any thread.
class SpoolerJobBook {
 public:
  void Record(int id, const std::string& printer) {
    std::lock_guard lock(mutex_);
    printers_[id] = printer;
  }
  // The state document id was last seen in while the spooler still held it.
  void Seen(int id, SpoolJobState state) {
    std::lock_guard lock(mutex_);
    seen_[id] = state;
  }
  std::optional<SpoolJobState> LastSeen(int id) const {
    std::lock_guard lock(mutex_);
    const auto found = seen_.find(id);
    if (found == seen_.end()) return std::nullopt;
    return found->second;
  }
  // The printer of document id; nothing for a document no spooler of the service started.
  std::optional<std::string> PrinterOf(int id) const {
    std::lock_guard lock(mutex_);
    const auto found = printers_.find(id);
    if (found == printers_.end()) return std::nullopt;
    return found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, std::string> printers_;
  std::map<int, SpoolJobState> seen_;
};

}  // namespace quillaven
