// JobsWatch: which arrivals are listed and when, the tickets that wait and what they wait for, and
// the rescans after a notification lost events.
#include "intake/jobs_watch.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "base/path_style.h"
#include "base/string_list.h"
#include "interfaces/exception.h"
#include "interfaces/file_system_path.h"
#include "jobs/job_ticket.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

inline constexpr char kTicketMask[] = "*.job";
inline constexpr char kWatchLine[] = "Jobs folder watch: ";

bool IsPlainFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(FileSystemPath(path), error);
}

// Names starting with "." are left out as the scan leaves them out: producers may write there.
bool IsTicketName(const std::string& name) {
  return !name.empty() && name.front() != '.' && MatchesMask(name, kTicketMask);
}

std::chrono::milliseconds Until(std::chrono::steady_clock::time_point moment) {
  const auto left = moment - std::chrono::steady_clock::now();
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(0));
}

}  // namespace

JobsWatch::JobsWatch(FolderWatch& watch, EventLoop& loop, JobList& jobs)
    : watch_(watch), loop_(loop), jobs_(jobs) {
  folder_.SetMask(kTicketMask);
}

JobsWatch::~JobsWatch() {
  try {
    Stop();
  } catch (...) {
  }
}

void JobsWatch::Start(const std::string& jobsDir) {
  if (watching_) return;
  jobsDir_ = jobsDir;
  watch_.Start(jobsDir_, *this);
  watching_ = true;
  ToLog(kLogChannel, "Watching the jobs folder: " + jobsDir_);
  Rescan();
}

void JobsWatch::Stop() {
  if (!watching_) return;
  watch_.Stop();
  ++generation_;
  watching_ = false;
  later_.Clear();
  waiting_.clear();
  arrived_.clear();
  passedOver_.clear();
  gathering_ = false;
  nextLook_ = Clock::time_point::max();
  ToLog(kLogChannel, "Stopped watching the jobs folder");
}

// A bare name is one in the jobs folder; the job list knows every spelling of a path.
bool JobsWatch::Listed(const std::string& ticketPath) const {
  const bool bare =
      ticketPath.find_first_of(std::string{'/', kNativePathStyle.separator}) == std::string::npos;
  return jobs_.Listed(bare ? jobsDir_ + ticketPath : ticketPath);
}

void JobsWatch::FilesArrived(const std::vector<std::string>& names) {
  PostForThisWatch([this, names] { Gather(names); });
}

void JobsWatch::EventsLost() {
  PostForThisWatch([this] {
    ToLog(kLogChannel, "Jobs folder watch: events may have been lost; listing the folder again");
    Rescan();
  });
}

void JobsWatch::FolderRemoved() {
  PostForThisWatch([this] {
    ToLog(kLogChannel,
          "Jobs folder removed: " + jobsDir_ + "; its tickets are listed once it is made again");
  });
}

void JobsWatch::FolderMadeAgain() {
  PostForThisWatch([this] {
    ToLog(kLogChannel, "Jobs folder made again: " + jobsDir_ + "; listing it");
    Rescan();
  });
}

// A ticket by such a name would stop the next start-up, whose scan cannot open it: said once.
void JobsWatch::NamesPassedOver(const std::vector<std::string>& names) {
  PostForThisWatch([this, names] {
    for (const auto& name : names) {
      if (!IsTicketName(name) || !passedOver_.insert(name).second) continue;
      ToLog(kLogChannel, kWatchLine + std::string("passed over ") + name +
                             ": its name has characters outside the system's ANSI code page;"
                             " rename or remove it before the next start");
    }
  });
}

void JobsWatch::PostForThisWatch(std::function<void()> step) {
  loop_.Post(lifetime_.Guard([this, generation = generation_.load(), step = std::move(step)] {
    if (watching_ && generation == generation_) step();
  }));
}

void JobsWatch::PostLaterForThisWatch(std::chrono::milliseconds delay, std::function<void()> step) {
  later_.PostAfter(delay,
                   lifetime_.Guard([this, generation = generation_.load(), step = std::move(step)] {
                     if (watching_ && generation == generation_) step();
                   }));
}

// Several files renamed in at once may be told a few at a time: they are listed together once
// the folder has been quiet for a moment, so in the scan's order.
void JobsWatch::Gather(const std::vector<std::string>& names) {
  const Clock::time_point now = Clock::now();
  arrived_.insert(names.begin(), names.end());
  lastArrival_ = now;
  if (gathering_) return;
  gathering_ = true;
  firstArrival_ = now;
  PostLaterForThisWatch(watch_.ArrivalQuiet(), [this] { GatheringDue(); });
}

void JobsWatch::GatheringDue() {
  const Clock::time_point now = Clock::now();
  const Clock::time_point quietAt = lastArrival_ + watch_.ArrivalQuiet();
  if (now < quietAt && now < firstArrival_ + kLongestGathering) {
    PostLaterForThisWatch(Until(quietAt), [this] { GatheringDue(); });
    return;
  }
  gathering_ = false;
  const std::vector<std::string> names(arrived_.begin(), arrived_.end());
  arrived_.clear();
  Take(names);
}

// Every arrival also looks again at the tickets that wait: their data file may be what arrived.
// One ticket that cannot be listed does not keep the others from it.
void JobsWatch::Take(const std::vector<std::string>& names, bool dueOnly) {
  const Clock::time_point now = Clock::now();
  std::vector<std::string> tickets;
  for (const auto& [name, waiting] : waiting_)
    if (!dueOnly || waiting.next <= now) tickets.push_back(name);
  for (const auto& name : names)
    if (IsTicketName(name) && !waiting_.contains(name)) tickets.push_back(name);
  std::sort(tickets.begin(), tickets.end(), ListsBefore);
  tickets.erase(std::unique(tickets.begin(), tickets.end()), tickets.end());
  std::exception_ptr error;
  for (const auto& name : tickets) {
    const std::exception_ptr failed = TakeOne(name, now);
    if (failed && !error) error = failed;
  }
  LookAgainLater();
  if (error) std::rethrow_exception(error);
}

// A listing that failed for want of disk space, or another in-out error, is tried again with the
// tickets that wait; its error is raised the first time only. Any other failure is the listing's
// own, raised as the scan raises it, and the ticket is not tried again until it arrives again.
std::exception_ptr JobsWatch::TakeOne(const std::string& name, Clock::time_point now) {
  if (Listed(name) || !IsPlainFile(jobsDir_ + name)) {
    waiting_.erase(name);
    return nullptr;
  }
  std::string dataPath;
  const Look look = LookAt(name, dataPath);
  try {
    if (look != Look::kComplete && look != Look::kCannotWait) {
      KeepWaiting(name, look, dataPath, now);
      return nullptr;
    }
    jobs_.AddJob(jobsDir_ + name, JobOrigin::kWatch);
    waiting_.erase(name);
    return nullptr;
  } catch (const EInOutError&) {
    Waiting& waiting = look == Look::kComplete || look == Look::kCannotWait
                           ? LookLater(name, now)
                           : waiting_.at(name);  // its line could not be written
    if (waiting.failureRaised) return nullptr;
    waiting.failureRaised = true;
    return std::current_exception();
  } catch (...) {
    waiting_.erase(name);
    return std::current_exception();
  }
}

// The first look again comes soon after the ticket began to wait, each later one twice as late as
// the one before, up to the longest interval, counted from the end of this look.
JobsWatch::Waiting& JobsWatch::LookLater(const std::string& name, Clock::time_point now) {
  auto [entry, first] = waiting_.try_emplace(name);
  Waiting& waiting = entry->second;
  if (first) {
    waiting.since = now;
    waiting.interval = kFirstLookAgain;
  } else {
    waiting.interval = std::min(waiting.interval * 2, kLongestLookAgain);
  }
  waiting.next = Clock::now() + waiting.interval;
  return waiting;
}

// A ticket that has waited a few seconds says what it waits for, once for each reason.
void JobsWatch::KeepWaiting(const std::string& name, Look look, const std::string& dataPath,
                            Clock::time_point now) {
  Waiting& waiting = LookLater(name, now);
  if (now - waiting.since < kWaitReportedAfter || waiting.reported == look) return;
  waiting.reported = look;
  const std::string ticket = kWatchLine + jobsDir_ + name;
  switch (look) {
    case Look::kBeingWritten:
      ToLog(kLogChannel, ticket + " waits to be closed by its writer");
      break;
    case Look::kUnreadable:
      ToLog(kLogChannel, ticket + " cannot be taken: it cannot be read");
      break;
    case Look::kNoDataFile:
      ToLog(kLogChannel, ticket + " cannot be taken: it names no data file (no file= line)");
      break;
    case Look::kDataMissing:
      ToLog(kLogChannel, ticket + " waits for its data file " + dataPath);
      break;
    case Look::kDataBeingWritten:
      ToLog(kLogChannel, ticket + " waits for its data file " + dataPath + " to be closed");
      break;
    case Look::kComplete:
    case Look::kCannotWait:
      break;
  }
}

// One look is asked for at a time, at the earliest moment a waiting ticket is due.
void JobsWatch::LookAgainLater() {
  if (waiting_.empty()) {
    nextLook_ = Clock::time_point::max();
    return;
  }
  Clock::time_point due = Clock::time_point::max();
  for (const auto& [name, waiting] : waiting_) due = std::min(due, waiting.next);
  if (due >= nextLook_) return;
  nextLook_ = due;
  const unsigned number = ++lookNumber_;
  PostLaterForThisWatch(Until(due), [this, number] {
    if (number != lookNumber_) return;
    nextLook_ = Clock::time_point::max();
    Take({}, true);
  });
}

// A folder that is gone again is listed once it has been made again.
void JobsWatch::Rescan() {
  std::error_code error;
  if (!std::filesystem::is_directory(FileSystemPath(jobsDir_), error)) return;
  folder_.SetDirectory(jobsDir_);
  folder_.Update();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < folder_.Count(); ++i) names.push_back(folder_[i]);
  Take(names);
}

// A data file that is there but no plain file (a folder, a device, a FIFO) will not become one:
// listing it at once says so, as the scan's listing of it does.
JobsWatch::Look JobsWatch::LookAt(const std::string& name, std::string& dataPath) {
  const std::string ticketPath = jobsDir_ + name;
  if (!watch_.WriterDone(ticketPath)) return Look::kBeingWritten;
  StringList lines;
  try {
    lines.LoadFromFile(ticketPath);
  } catch (const EFOpenError&) {
    return Look::kUnreadable;
  }
  dataPath = JobTicket(lines.Text()).File();
  if (dataPath.empty()) return Look::kNoDataFile;
  std::error_code error;
  const auto type = std::filesystem::status(FileSystemPath(dataPath), error).type();
  if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none)
    return Look::kDataMissing;
  if (type != std::filesystem::file_type::regular) return Look::kCannotWait;
  return watch_.WriterDone(dataPath) ? Look::kComplete : Look::kDataBeingWritten;
}

}  // namespace quillaven
