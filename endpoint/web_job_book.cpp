// WebJobBook: maps by id and by (origin, key); a job's panel is looked up by a walk, as pages send
// few jobs at a time beside the thousands the job list may hold.
#include "endpoint/web_job_book.h"

#include <cstdint>
#include <mutex>
#include <random>

namespace quillaven {

// From any thread: the writers of jobs sent at once draw ids side by side.
std::string WebJobBook::NewId() {
  static std::mutex drawing;
  static std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t value;
  {
    std::lock_guard lock(drawing);
    value = generator();
  }
  std::string id(16, '0');
  for (char& digit : id) {
    digit = kDigits[value & 15];
    value >>= 4;
  }
  return id;
}

// The record's outcome as a page's state: copies handed over with no end yet, or left with the
// spooler, are still printing as far as the page can know.
WebJob WebJobBook::FromRecord(const RecordEntry& entry) {
  WebJob job;
  job.id = entry.id;
  job.origin = entry.site;
  job.name = entry.siteName;
  job.printer = entry.printer;
  job.copies = entry.siteCopies > 0 ? entry.siteCopies : entry.copiesAsked;
  job.printed = entry.copiesPrinted;
  switch (entry.outcome) {
    case JobOutcome::ListedOnly:
      job.state = entry.filesDeleted ? "deleted" : "listed";
      break;
    case JobOutcome::Printed:
      job.state = "printed";
      break;
    case JobOutcome::Failed:
      job.state = "failed";
      job.error = entry.reason;
      break;
    case JobOutcome::Cancelled:
      job.state = "cancelled";
      break;
    case JobOutcome::LeftWithSpooler:
      job.state = "printing";
      break;
    case JobOutcome::Deleted:
      job.state = "deleted";
      break;
  }
  if (entry.copiesOutstanding) job.state = "printing";
  return job;
}

WebJob& WebJobBook::Add(WebJob job) {
  std::string id = job.id;
  return jobs_.insert_or_assign(std::move(id), std::move(job)).first->second;
}

WebJob* WebJobBook::Find(const std::string& id, const std::string& origin) {
  const auto found = jobs_.find(id);
  if (found == jobs_.end() || found->second.origin != origin) return nullptr;
  return &found->second;
}

WebJob* WebJobBook::OfPanel(const JobPanel& panel) {
  for (auto& [id, job] : jobs_)
    if (job.panel == &panel) return &job;
  return nullptr;
}

std::optional<std::string> WebJobBook::Reserve(const std::string& origin, const std::string& key,
                                               const std::string& id) {
  std::lock_guard lock(keysLock_);
  const auto [entry, added] = keys_.emplace(std::make_pair(origin, key), id);
  if (added) return std::nullopt;
  return entry->second;
}

void WebJobBook::Release(const std::string& origin, const std::string& key) {
  std::lock_guard lock(keysLock_);
  keys_.erase({origin, key});
}

}  // namespace quillaven
