// PrinterWatch: the shared printer poll and its thread.
#include "jobs/printer_watch.h"

namespace quillaven {

std::shared_ptr<PrinterWatch> PrinterWatch::Shared(const PrintService& service) {
  static std::map<const PrintService*, std::weak_ptr<PrinterWatch>> watches;
  std::erase_if(watches, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<PrinterWatch>& entry = watches[&service];
  auto watch = entry.lock();
  if (!watch) entry = watch = std::make_shared<PrinterWatch>(service);
  return watch;
}

PrinterWatch::PrinterWatch(const PrintService& service, std::chrono::milliseconds interval)
    : service_(service), pollContext_(new QObject) {
  pollContext_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, pollContext_, &QObject::deleteLater);
  thread_.setObjectName("printer watch");
  thread_.start();
  timer_.setInterval(interval);
  connect(&timer_, &QTimer::timeout, this, &PrinterWatch::Poll);
}

PrinterWatch::~PrinterWatch() {
  timer_.stop();
  thread_.quit();
  thread_.wait();
}

void PrinterWatch::Watch(const std::string& name) {
  if (watched_[name]++ > 0) return;
  if (!timer_.isActive()) timer_.start();
  QTimer::singleShot(0, this, &PrinterWatch::Poll);
}

void PrinterWatch::Unwatch(const std::string& name) {
  const auto entry = watched_.find(name);
  if (entry == watched_.end() || --entry->second > 0) return;
  watched_.erase(entry);
  answers_.erase(name);
  if (watched_.empty()) timer_.stop();
}

const PrinterStatus* PrinterWatch::Status(const std::string& name) const {
  const auto answer = answers_.find(name);
  return answer == answers_.end() ? nullptr : &answer->second;
}

void PrinterWatch::Poll() {
  if (polling_ || watched_.empty()) return;
  polling_ = true;
  std::vector<std::string> names;
  for (const auto& entry : watched_) names.push_back(entry.first);
  // The answers come back as an event to this object, so they are dropped if it goes first;
  // it does not go before the poll thread has finished this.
  QMetaObject::invokeMethod(
      pollContext_,
      [this, names] {
        if (!status_) status_ = service_.NewStatus();
        std::vector<std::pair<std::string, PrinterStatus>> answers;
        for (const auto& name : names) answers.emplace_back(name, status_->QueryPrinter(name));
        QMetaObject::invokeMethod(
            this, [this, answers] { Apply(answers); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

void PrinterWatch::Apply(const std::vector<std::pair<std::string, PrinterStatus>>& answers) {
  polling_ = false;
  for (const auto& [name, answer] : answers) {
    if (!watched_.count(name)) continue;
    const auto known = answers_.find(name);
    if (known != answers_.end() && known->second == answer) continue;
    answers_[name] = answer;
    emit changed(name);
  }
}

}  // namespace quillaven
