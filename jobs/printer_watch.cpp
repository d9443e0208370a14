// PrinterWatch: the printer poll and its thread.
#include "jobs/printer_watch.h"

namespace quillaven {

PrinterWatch::PrinterWatch(const PrintService& service, EventLoop& loop,
                           std::chrono::milliseconds interval)
    : loop_(loop), interval_(interval), status_(service.NewStatus()) {}

// A question in progress gives up at once, so the poll thread ends without waiting on the spooler.
PrinterWatch::~PrinterWatch() {
  status_->CutOffAt(std::chrono::steady_clock::now());
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// A new name is asked about soon: once the event that watches it, and any others it watches
// meanwhile, has been handled, so one round asks about them all.
void PrinterWatch::Watch(const std::string& name, PrinterWatchListener& listener) {
  auto& listeners = watched_[name];
  listeners.insert(&listener);
  if (listeners.size() > 1) return;
  UpdateNames();
  if (!thread_.joinable()) thread_ = std::thread([this] { Poll(); });
  if (roundPosted_) return;
  roundPosted_ = true;
  loop_.Post(lifetime_.Guard([this] {
    roundPosted_ = false;
    {
      std::lock_guard lock(mutex_);
      asking_ = true;
    }
    wake_.notify_all();
  }));
}

void PrinterWatch::Unwatch(const std::string& name, PrinterWatchListener& listener) {
  const auto entry = watched_.find(name);
  if (entry == watched_.end()) return;
  entry->second.erase(&listener);
  if (!entry->second.empty()) return;
  watched_.erase(entry);
  answers_.erase(name);
  UpdateNames();
}

// The poll thread asks about the watched names in their order.
void PrinterWatch::UpdateNames() {
  std::vector<std::string> names;
  for (const auto& entry : watched_) names.push_back(entry.first);
  std::lock_guard lock(mutex_);
  names_ = std::move(names);
}

const PrinterStatus* PrinterWatch::Status(const std::string& name) const {
  const auto answer = answers_.find(name);
  return answer == answers_.end() ? nullptr : &answer->second;
}

// One round per interval, or at once when a new name comes; nothing while nothing is watched.
void PrinterWatch::Poll() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait_for(lock, interval_, [this] { return stopping_ || asking_; });
    if (stopping_) return;
    asking_ = false;
    if (names_.empty()) continue;
    const std::vector<std::string> names = names_;
    lock.unlock();
    auto answers = Ask(names);
    lock.lock();
    // A watch that is going posts nothing more: the loop it posts to may be going too.
    if (stopping_) return;
    loop_.Post(lifetime_.Guard([this, answers = std::move(answers)] { Apply(answers); }));
  }
}

// Once a question has gone unanswered, the spooler is not asked about the other printers this
// round: they are as unanswered, and the round stays within one question's bound.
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
  for (const auto& [name, answer] : answers) {
    const auto watched = watched_.find(name);
    if (watched == watched_.end()) continue;
    const auto known = answers_.find(name);
    if (known != answers_.end() && known->second == answer) continue;
    answers_[name] = answer;
    // A listener may unwatch, or another watch, while it is told.
    const std::set<PrinterWatchListener*> listeners = watched->second;
    for (PrinterWatchListener* listener : listeners) {
      const auto now = watched_.find(name);
      if (now == watched_.end()) break;
      if (now->second.count(listener)) listener->PrinterStateChanged(name);
    }
  }
}

}  // namespace quillaven
