// HistoryRows: the record's jobs sorted newest first, narrowed by name or printer, as texts.
#include "views/history_rows.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <mutex>
#include <numeric>

namespace quillaven {
namespace {

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

const char* OutcomeText(JobOutcome outcome) {
  switch (outcome) {
    case JobOutcome::ListedOnly:
      return "Not printed";
    case JobOutcome::Printed:
      return "Printed";
    case JobOutcome::Failed:
      return "Failed";
    case JobOutcome::Cancelled:
      return "Cancelled";
    case JobOutcome::LeftWithSpooler:
      return "Left with the spooler";
    case JobOutcome::Deleted:
      return "Deleted";
  }
  return "";
}

const char* OriginText(JobOrigin origin) {
  switch (origin) {
    case JobOrigin::kScan:
      return "Start-up scan";
    case JobOrigin::kHandOff:
      return "Hand-off";
    case JobOrigin::kWatch:
      return "Watch";
    case JobOrigin::kAgain:
      return "Print again";
    case JobOrigin::kWeb:
      return "Web page";
  }
  return "";
}

}  // namespace

HistoryRows::HistoryRows(const JobRecord* record, const KeptJobs& kept, EventLoop* loop)
    : record_(record), kept_(kept) {
  if (loop != nullptr) later_ = std::make_unique<DelayedPost>(*loop);
}

void HistoryRows::SetShown(bool shown) {
  shown_ = shown;
  if (shown_ && stale_) Reload();
}

void HistoryRows::Reload() {
  stale_ = false;
  Load(record_ != nullptr ? record_->Entries() : std::vector<RecordEntry>{});
}

void HistoryRows::Load(std::vector<RecordEntry> entries) {
  entries_ = std::move(entries);
  searched_.clear();
  searched_.reserve(entries_.size());
  for (const RecordEntry& entry : entries_)
    searched_.push_back(Lowered(entry.name) + '\n' + Lowered(entry.printer));
  newest_.resize(entries_.size());
  std::iota(newest_.begin(), newest_.end(), 0u);
  std::sort(newest_.begin(), newest_.end(), [this](std::uint32_t a, std::uint32_t b) {
    const RecordTime at = entries_[a].lastAt;
    const RecordTime bt = entries_[b].lastAt;
    return at != bt ? at > bt : a > b;
  });
  Narrow();
}

void HistoryRows::SetFilter(std::string_view text) {
  filter_ = Lowered(text);
  Narrow();
}

void HistoryRows::Narrow() {
  rows_.clear();
  if (filter_.empty()) {
    rows_ = newest_;
  } else {
    for (const std::uint32_t entry : newest_)
      if (searched_[entry].find(filter_) != std::string::npos) rows_.push_back(entry);
  }
  if (view_ != nullptr) view_->HistoryRowsChanged();
}

std::string HistoryRows::Text(std::size_t row, HistoryColumn column) const {
  const RecordEntry& entry = At(row);
  switch (column) {
    case HistoryColumn::kTime:
      return TimeText(entry.lastAt);
    case HistoryColumn::kName:
      return entry.name;
    case HistoryColumn::kPrinter:
      return entry.printer;
    case HistoryColumn::kCopies:
      return std::to_string(entry.copiesPrinted) + " of " + std::to_string(entry.copiesAsked);
    case HistoryColumn::kOutcome: {
      // A copy not sent is told in the print service's own words, as the run log has them.
      const std::string& why = entry.cause.empty() ? entry.reason : entry.cause;
      return why.empty() ? OutcomeText(entry.outcome)
                         : std::string(OutcomeText(entry.outcome)) + ": " + why;
    }
    case HistoryColumn::kFrom:
      return OriginText(entry.origin);
  }
  return {};
}

bool HistoryRows::OffersPrintAgain(std::size_t row) const {
  return kept_.Find(At(row).data.identity).has_value();
}

const char* HistoryRows::Caption(HistoryColumn column) {
  switch (column) {
    case HistoryColumn::kTime:
      return "Time";
    case HistoryColumn::kName:
      return "Name";
    case HistoryColumn::kPrinter:
      return "Printer";
    case HistoryColumn::kCopies:
      return "Copies";
    case HistoryColumn::kOutcome:
      return "Outcome";
    case HistoryColumn::kFrom:
      return "From";
  }
  return "";
}

// std::localtime shares one result among its callers: the page's calls take turns.
std::string HistoryRows::TimeText(RecordTime at) {
  static std::mutex mutex;
  const std::time_t seconds =
      std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
  char text[32] = {};
  std::lock_guard lock(mutex);
  const std::tm* local = std::localtime(&seconds);
  if (local == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) == 0)
    return {};
  return text;
}

void HistoryRows::RecordChanged() {
  stale_ = true;
  if (!shown_) return;
  if (later_)
    ReadLater();
  else
    Reload();
}

// The posted reading finds the rows gone, if they went meanwhile, through the weak pointer.
void HistoryRows::ReadLater() {
  if (readPosted_) return;
  readPosted_ = true;
  later_->PostAfter(kHistoryReadAgainAfter, [weak = std::weak_ptr<HistoryRows*>(self_)] {
    const std::shared_ptr<HistoryRows*> rows = weak.lock();
    if (!rows) return;
    HistoryRows& self = **rows;
    self.readPosted_ = false;
    if (self.shown_ && self.stale_) self.Reload();
  });
}

void HistoryRows::JobListed(JobPanel& /*panel*/) { RecordChanged(); }
void HistoryRows::PressEnded(JobPanel& /*panel*/, const PressEnd& /*end*/) { RecordChanged(); }
void HistoryRows::JobRemoved(JobPanel& /*panel*/) { RecordChanged(); }

}  // namespace quillaven
