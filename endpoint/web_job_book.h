// WebJobBook: the jobs web pages sent that are listed in this run, by id, each with the origin that
// sent it and what became of it; and, only when there is no job record, the idempotency keys that
// name them. With a record, keys and the states of earlier runs' jobs are the record's.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "record/record_entry.h"

namespace quillaven {

class JobPanel;

// What a page may know of one of its jobs.
struct WebJob {
  std::string id;
  std::string origin;
  std::string name;  // as the page sent it, UTF-8
  std::string printer;
  int copies = 1;
  int printed = 0;
  std::string state = "listed";  // listed, printing, printed, failed, cancelled, deleted
  std::string error;
  JobPanel* panel = nullptr;  // none once it has left the list
};

class WebJobBook {
 public:
  // A new job's entry, under a fresh id.
  WebJob& Add(WebJob job);
  // The job id names, when origin sent it; none otherwise (another origin's job is not there
  // for it).
  WebJob* Find(const std::string& id, const std::string& origin);
  // The job listed as panel; none when no page sent it.
  WebJob* OfPanel(const JobPanel& panel);
  // From any thread: makes key of origin name job id, unless it names a job already; then that
  // job's id, and nothing changes.
  std::optional<std::string> Reserve(const std::string& origin, const std::string& key,
                                     const std::string& id);
  // From any thread: key of origin names no job again (its job could not be written).
  void Release(const std::string& origin, const std::string& key);

  // A new id: 16 hex digits, random, so ids of different runs do not meet. From any thread.
  static std::string NewId();
  // What a page may know of the job the record keeps as entry, in no list.
  static WebJob FromRecord(const RecordEntry& entry);

 private:
  std::map<std::string, WebJob> jobs_;
  std::mutex keysLock_;
  std::map<std::pair<std::string, std::string>, std::string> keys_;
};

}  // namespace quillaven
