// HistoryRows: the History page's model, whichever front end draws it: the record's jobs newest
// first, narrowed as one types by name or printer, the text of each column, which rows offer
// "Print again", and when the page should read the record again.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/delayed_post.h"
#include "interfaces/event_loop.h"
#include "jobs/job_observers.h"
#include "jobs/kept_jobs.h"
#include "record/job_record.h"
#include "record/record_entry.h"

namespace quillaven {

// While the page is shown, changes that come together are read once, this long after the first.
inline constexpr std::chrono::milliseconds kHistoryReadAgainAfter{200};

// The page's columns, in the order they are shown.
enum class HistoryColumn : std::uint8_t { kTime, kName, kPrinter, kCopies, kOutcome, kFrom };
inline constexpr int kHistoryColumnCount = 6;

// The page's own texts.
inline constexpr char kHistoryTabCaption[] = "History";
inline constexpr char kHistoryFilterName[] = "Filter by name or printer";
inline constexpr char kHistoryListName[] = "Jobs printed";
inline constexpr char kPrintAgainCaption[] = "Print again";

// What the model asks of the page that draws it.
class HistoryView {
 public:
  virtual ~HistoryView() = default;
  // The rows changed (read again, or narrowed): draw them anew.
  virtual void HistoryRowsChanged() = 0;
};

// Lives on the window's thread. As a job list observer it reads the record again after a job is
// listed, ends its press or leaves: while the page is shown, once for a burst of them, and
// otherwise once it is next shown.
class HistoryRows : public JobListObserver {
 public:
  // Rows of record's jobs (none without a record), offering "Print again" on those kept; both
  // outlive the model. With loop, the window's, a shown page reads again kHistoryReadAgainAfter
  // after the first of a burst of changes; without, at each change.
  HistoryRows(const JobRecord* record, const KeptJobs& kept, EventLoop* loop = nullptr);

  // The page that draws the rows; none: nothing is told.
  void SetView(HistoryView* view) { view_ = view; }
  // The page is shown or hidden: shown, it reads the record again if anything changed since.
  void SetShown(bool shown);
  // Reads the record again and narrows by the filter; the view is told.
  void Reload();
  // The rows of entries (in the record's order), as Reload takes them from the record.
  void Load(std::vector<RecordEntry> entries);

  // Keeps only the jobs whose name or printer holds text, letters in any case (all of them when
  // empty); the view is told.
  void SetFilter(std::string_view text);
  const std::string& Filter() const { return filter_; }

  // The rows shown, newest first: by the time of what became of the job last, and of two jobs
  // at the same time, the one listed later first.
  std::size_t Count() const { return rows_.size(); }
  const RecordEntry& At(std::size_t row) const { return entries_[rows_[row]]; }
  // What the row shows in column.
  std::string Text(std::size_t row, HistoryColumn column) const;
  // Whether "Print again" may list row's job anew: its files are kept.
  bool OffersPrintAgain(std::size_t row) const;

  // A column's heading.
  static const char* Caption(HistoryColumn column);
  // The time as the page shows it: the local date and time to the second.
  static std::string TimeText(RecordTime at);

  // The record changed: read again now while shown, otherwise once next shown.
  void RecordChanged();

  void JobListed(JobPanel& panel) override;
  void PressEnded(JobPanel& panel, const PressEnd& end) override;
  void JobRemoved(JobPanel& panel) override;

 private:
  void Narrow();
  void ReadLater();

  const JobRecord* record_;
  const KeptJobs& kept_;
  HistoryView* view_ = nullptr;
  bool shown_ = false;
  bool stale_ = true;
  std::vector<RecordEntry> entries_;
  std::vector<std::string> searched_;  // each entry's name and printer, in small letters
  std::vector<std::uint32_t> newest_;  // the entries newest first
  std::vector<std::uint32_t> rows_;    // those of newest_ the filter keeps
  std::string filter_;
  bool readPosted_ = false;
  std::shared_ptr<HistoryRows*> self_ = std::make_shared<HistoryRows*>(this);  // for posted work
  std::unique_ptr<DelayedPost> later_;  // last: its thread ends before the rest goes
};

}  // namespace quillaven
