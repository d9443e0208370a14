// PrinterWatch: the state of every printer the listed jobs name, asked of the spooler by one
// shared poll off the window's thread.
#pragma once

#include <QObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/print_service.h"
#include "platform/spooler_status.h"

namespace quillaven {

// How often the watched printers are asked about.
inline constexpr std::chrono::milliseconds kPrinterPollInterval{1000};

// Lives on the window's thread. Each tick of its timer sends the watched names to its poll thread,
// which asks the spooler through a status reader of its own and hands the answers back; a tick
// that comes while a poll is still out is skipped, so a slow spooler never piles up questions.
class PrinterWatch : public QObject {
  Q_OBJECT

 public:
  // The watch of the window's panels that print through service: made by the first panel that
  // asks, gone with the last one.
  static std::shared_ptr<PrinterWatch> Shared(const PrintService& service);

  explicit PrinterWatch(const PrintService& service,
                        std::chrono::milliseconds interval = kPrinterPollInterval);
  // Cuts a poll that is still out short and waits for it.
  ~PrinterWatch() override;

  // Watches the printer named name until as many Unwatch calls have come; asks about it soon.
  void Watch(const std::string& name);
  void Unwatch(const std::string& name);
  // The last answer about name; nothing before the first one.
  const PrinterStatus* Status(const std::string& name) const;

 signals:
  // The answer about the printer named name is new or differs from the last one.
  void changed(const std::string& name);

 private:
  void Poll();
  // The answers about names, on the poll thread.
  std::vector<std::pair<std::string, PrinterStatus>> Ask(const std::vector<std::string>& names);
  void Apply(const std::vector<std::pair<std::string, PrinterStatus>>& answers);

  const PrintService& service_;
  QTimer timer_;
  QThread thread_;
  QObject* pollContext_;                   // lives on thread_
  std::unique_ptr<SpoolerStatus> status_;  // asked on thread_ only
  std::map<std::string, int> watched_;     // name and how many watch it
  std::map<std::string, PrinterStatus> answers_;
  bool polling_ = false;
};

}  // namespace quillaven
