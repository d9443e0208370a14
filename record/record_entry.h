// The job record's view of one job: what it is, where it came from and what became of it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/file_identity.h"
#include "jobs/job_observers.h"

namespace quillaven {

// A moment in the record, to the millisecond, as the system's clock tells it (UTC).
using RecordTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::milliseconds>;

// What became of a job last: listed and never pressed, its last press's end, or deleted unpressed.
enum class JobOutcome { ListedOnly, Printed, Failed, Cancelled, LeftWithSpooler, Deleted };

// The data file as it was when the job was listed: the same identity, size and modification time
// make the same file, and so the same job, whatever its name.
struct RecordedFile {
  FileIdentity identity;
  std::uint64_t size = 0;
  // The modification time as the platform's clock gives it; only ever compared for equality.
  std::int64_t modified = 0;

  bool operator==(const RecordedFile&) const = default;
};

// The latest state of one job, folded from its lines.
struct RecordEntry {
  std::string id;  // unique across runs
  JobOrigin origin = JobOrigin::kScan;
  std::string name;
  std::string printer;
  std::string ticketPath;
  std::string dataPath;
  RecordedFile data;
  int copiesAsked = 0;
  int copiesPrinted = 0;
  JobOutcome outcome = JobOutcome::ListedOnly;
  std::string reason;                     // the last failure's text; empty unless Failed
  std::string cause;                      // the run log's words for it, when a copy was not sent
  std::vector<std::int64_t> spoolerJobs;  // the spooler's job numbers of the last press
  std::vector<std::int64_t> wholeJobs;    // of those, the copies ended whole
  // Copies were handed to the spooler and no end of their press followed (the run ended first):
  // the spooler knows what became of them.
  bool copiesOutstanding = false;
  bool filesDeleted = false;
  RecordTime listedAt{};
  RecordTime startedAt{};  // the last press's start
  RecordTime endedAt{};    // the last press's end
  RecordTime deletedAt{};
  RecordTime lastAt{};  // the newest line's time, by which the job ages
  // A web page's job: the origin that sent it, its idempotency key (empty: none), and the name and
  // copies it asked for; empty for every other job.
  std::string site;
  std::string key;
  std::string siteName;
  int siteCopies = 0;

  // Whether the job ever reached the job list (a web page's job is written down before).
  bool EverListed() const { return listedAt != RecordTime{}; }
};

}  // namespace quillaven
