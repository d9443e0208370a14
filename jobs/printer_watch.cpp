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
    : service_(service), pollContext_(new QObject), status_(service.NewStatus()) {
  pollContext_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, pollContext_, &QObject::deleteLater);
  thread_.setObjectName("printer watch");
  thread_.start();
  timer_.setInterval(interval);
  connect(&timer_, &QTimer::timeout, this, &PrinterWatch::Poll);
}

// A question in progress gives up at once, so the poll thread ends without waiting on the spooler.
PrinterWatch::~PrinterWatch() {
  status_->CutOffAt(std::chrono::steady_clock::now());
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
        const auto answers = Ask(names);
        QMetaObject::invokeMethod(
            this, [this, answers] { Apply(answers); }, Qt::QueuedConnection);
      },
      Qt::QueuedConnection);
}

// Once a question has gone unanswered, the spooler is not asked about the other printers this time:
// they are as unreachable, and the poll stays within one question's bound.
std::vector<std::pair<std::string, PrinterStatus>> PrinterWatch::Ask(
    const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, PrinterStatus>> answers;
  bool unanswered = false;
  for (const auto& name : names) {
    PrinterStatus answer;
    answer.presence = PrinterStatus::Presence::kNoAnswer;
    if (!unanswered) answer = status_->QueryPrinter(name);
    unanswered = answer.presence == PrinterStatus::Presence::kNoAnswer;
    answers.emplace_back(name, answer);
  }
  return answers;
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
