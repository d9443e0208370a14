// The job record: one line appended for each job listed, each copy handed to the spooler, each
// press's end and each deletion, in a file of the program's folder that outlives the run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/file_replacer.h"
#include "interfaces/synced_file_appender.h"
#include "record/record_entry.h"
#include "record/record_fold.h"
#include "record/web_job_record.h"

namespace quillaven {

// The record's file, beside the settings file in the program's folder.
inline constexpr std::string_view kRecordFileName = "history.rec";
// How many days the record keeps a job unless the settings say otherwise.
inline constexpr int kDefaultKeepHistoryDays = 30;
// How long a web page's job sent with an idempotency key stays at the least, whatever the
// settings say, so the same key sent again in that time still names it.
inline constexpr std::chrono::hours kWebKeyKept{24};

// Lines are only ever appended, each on the disk before its call returns; the file is written
// anew only when it is opened, to drop the jobs past their days, and then replaced in one step.
// Every call may come from any of the core's threads.
class JobRecord : public WebJobRecord {
 public:
  // The record in the file at path (see RecordPathIn), appended through appender and replaced
  // through replacer. Holds nothing until Open.
  JobRecord(std::string path, const SyncedFileAppender& appender, const FileReplacer& replacer);

  // Reads the file (a missing one is an empty record), skipping every line that is not whole,
  // and drops the jobs whose newest line is more than keepDays days (of 24 hours) before now
  // (with 0 or less, every job not newer than now), but never one whose copies may still be with
  // the spooler, nor a web page's job sent with a key within kWebKeyKept. What is dropped, and any
  // line skipped, leave the file through one replacement. Throws EFOpenError (path) when something
  // other than a regular file is in its place, or it cannot be read; EFCreateError (path) when it
  // cannot be replaced, the record then staying as read, whole.
  void Open(RecordTime now, int keepDays);
  // Open is about to be called on another thread: until it returns or throws, every other call
  // waits for it.
  void OpenSoon();

  // An id no job of the record has, for a job listed at now.
  std::string NewId(RecordTime now);

  // Each appends its line and folds it in once the line is on the disk. They throw EInOutError
  // when it cannot be written; the record then stays as before the call.
  // A job listed (entry.id from NewId, or the id of the job of the same file listed again).
  void Listed(const RecordEntry& entry);
  // One copy of job id taken by the spooler as its job spoolerJob, before its document is sent.
  void CopyHanded(const std::string& id, std::int64_t spoolerJob, RecordTime at);
  // That copy ended whole.
  void CopySent(const std::string& id, std::int64_t spoolerJob, RecordTime at);
  // The end of a press of job id.
  void Ended(const std::string& id, const PressEnd& end);
  // Job id's files deleted.
  void Deleted(const std::string& id, RecordTime at);

  // WebJobRecord.
  Sent WebJobSent(const WebSending& job) override;
  void WebJobDropped(const std::string& id, RecordTime at) override;
  std::optional<RecordEntry> WebJobOfTicket(const std::string& ticketPath) const override;

  // The latest state of job id; none when the record holds no such job.
  std::optional<RecordEntry> Find(const std::string& id) const override;
  // The job last listed with that data file; none when no job was.
  std::optional<RecordEntry> SameFile(const RecordedFile& file) const;
  // Every job, in the order they were first listed.
  std::vector<RecordEntry> Entries() const;

 private:
  void Append(const std::string& line);
  // The same, with mutex_ held.
  void AppendLocked(const std::string& line);
  // The lock, once no Open is awaited.
  std::unique_lock<std::mutex> Opened() const;

  const std::string path_;
  const SyncedFileAppender& appender_;
  const FileReplacer& replacer_;
  mutable std::mutex mutex_;
  mutable std::condition_variable opened_;
  bool opening_ = false;  // an Open on another thread is awaited
  RecordFold fold_;
  // The file ends in a line cut short: the next line starts on a line of its own.
  bool tornTail_ = false;
  std::mt19937_64 random_;
  // Web pages' jobs written down in this run and not listed yet: their files are being written.
  std::set<std::string> sending_;
};

// The record's path in the program's folder exeDir (which ends in a separator).
std::string RecordPathIn(const std::string& exeDir);

}  // namespace quillaven
