// JobsWatch: which arrivals are listed and when, and the rescans after a notification lost events.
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

bool IsPlainFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(FileSystemPath(path), error);
}

// Names starting with "." are left out as the scan leaves them out: producers may write there.
bool IsTicketName(const std::string& name) {
  return !name.empty() && name.front() != '.' && MatchesMask(name, kTicketMask);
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
  waiting_.clear();
  ToLog(kLogChannel, "Stopped watching the jobs folder");
}

// A bare name is one in the jobs folder; the job list knows every spelling of a path.
bool JobsWatch::Listed(const std::string& ticketPath) const {
  const bool bare =
      ticketPath.find_first_of(std::string{'/', kNativePathStyle.separator}) == std::string::npos;
  return jobs_.Listed(bare ? jobsDir_ + ticketPath : ticketPath);
}

void JobsWatch::FilesArrived(const std::vector<std::string>& names) {
  PostForThisWatch([this, names] { Take(names); });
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

void JobsWatch::PostForThisWatch(std::function<void()> step) {
  loop_.Post(lifetime_.Guard([this, generation = generation_.load(), step = std::move(step)] {
    if (watching_ && generation == generation_) step();
  }));
}

// Every arrival also looks again at the tickets that wait: their data file may be what arrived.
// One ticket that cannot be listed does not keep the others from it.
void JobsWatch::Take(const std::vector<std::string>& names) {
  std::vector<std::string> tickets(waiting_.begin(), waiting_.end());
  for (const auto& name : names)
    if (IsTicketName(name) && !waiting_.contains(name)) tickets.push_back(name);
  std::sort(tickets.begin(), tickets.end(), ListsBefore);
  tickets.erase(std::unique(tickets.begin(), tickets.end()), tickets.end());
  std::exception_ptr error;
  for (const auto& name : tickets) {
    waiting_.erase(name);
    if (Listed(name) || !IsPlainFile(jobsDir_ + name)) continue;
    if (!Complete(name)) {
      waiting_.insert(name);
      continue;
    }
    try {
      jobs_.AddJob(jobsDir_ + name);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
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

bool JobsWatch::Complete(const std::string& name) {
  const std::string ticketPath = jobsDir_ + name;
  if (!watch_.WriterDone(ticketPath)) return false;
  StringList lines;
  try {
    lines.LoadFromFile(ticketPath);
  } catch (const EFOpenError&) {
    return false;
  }
  const std::string dataPath = JobTicket(lines.Text()).File();
  return !dataPath.empty() && IsPlainFile(dataPath) && watch_.WriterDone(dataPath);
}

}  // namespace quillaven
