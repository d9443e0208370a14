// Reading the record as a stream of lines, dropping what is past its days, and appending.
#include "record/job_record.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unordered_set>
#include <utility>

#include "interfaces/exception.h"
#include "interfaces/file_system_path.h"
#include "record/record_line.h"

namespace quillaven {
namespace {

// The stream's buffer: a record of 100,000 jobs is read in a few dozen reads.
inline constexpr std::size_t kReadBuffer = 1 << 20;
// A job's lines, a listing and an end, take some 450 bytes.
inline constexpr std::uintmax_t kBytesPerJob = 450;

// What one pass over the file found.
struct FileState {
  bool exists = false;
  bool skipped = false;   // some line was not whole
  bool tornTail = false;  // the last line has no line feed
};

// Calls each(line) for every whole line of the file at path; a missing file has none. Throws
// EFOpenError (path) when the file is there but cannot be read.
template <typename Each>
FileState ReadLines(const std::string& path, Each&& each) {
  FileState state;
  // Only a regular file is read: a FIFO in its place would never end.
  const std::filesystem::path file = FileSystemPath(path);
  std::error_code error;
  const auto status = std::filesystem::status(file, error);
  if (status.type() == std::filesystem::file_type::not_found) return state;
  if (error || status.type() != std::filesystem::file_type::regular) throw EFOpenError(path);
  std::vector<char> buffer(kReadBuffer);
  std::ifstream in;
  in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  in.open(file, std::ios::binary);
  if (!in.is_open()) throw EFOpenError(path);
  state.exists = true;
  std::string line;
  while (std::getline(in, line)) {
    state.tornTail = in.eof();
    auto parsed = RecordLine::Parse(line);
    if (parsed)
      each(std::move(*parsed), line);
    else if (!line.empty() || !state.tornTail)
      state.skipped = true;
  }
  if (in.bad()) throw EFOpenError(path);
  return state;
}

// About how many jobs a record file holds, from its size: its tables are made that large at once.
std::size_t ExpectedJobs(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(FileSystemPath(path), error);
  return error ? 0 : static_cast<std::size_t>(size / kBytesPerJob);
}

}  // namespace

JobRecord::JobRecord(std::string path, const SyncedFileAppender& appender,
                     const FileReplacer& replacer)
    : path_(std::move(path)),
      appender_(appender),
      replacer_(replacer),
      random_(std::random_device{}()) {}

void JobRecord::OpenSoon() {
  std::lock_guard lock(mutex_);
  opening_ = true;
}

std::unique_lock<std::mutex> JobRecord::Opened() const {
  std::unique_lock lock(mutex_);
  opened_.wait(lock, [this] { return !opening_; });
  return lock;
}

void JobRecord::Open(RecordTime now, int keepDays) {
  // Whatever its end, what waits for it goes on.
  struct Ending {
    JobRecord& record;
    ~Ending() {
      {
        std::lock_guard lock(record.mutex_);
        record.opening_ = false;
      }
      record.opened_.notify_all();
    }
  } ending{*this};
  // First pass: every job's latest state.
  RecordFold whole;
  whole.Reserve(ExpectedJobs(path_));
  const FileState read = ReadLines(
      path_, [&](RecordLine&& line, const std::string&) { whole.Apply(std::move(line)); });
  const RecordTime cutoff = now - std::chrono::hours(24) * std::max(keepDays, 0);
  const RecordTime keyCutoff = std::min(cutoff, RecordTime(now - kWebKeyKept));
  const auto kept = [&](const RecordEntry& entry) {
    return RecordFold::Kept(entry, entry.key.empty() ? cutoff : keyCutoff);
  };
  const auto& entries = whole.Entries();
  const bool dropsNone = std::all_of(entries.begin(), entries.end(), kept);
  if (dropsNone && !read.skipped && !read.tornTail) {
    std::lock_guard lock(mutex_);
    fold_ = std::move(whole);
    tornTail_ = false;
    return;
  }

  // Second pass: the kept jobs' lines, as they were, into a new file that replaces the old.
  std::unordered_set<std::string> keptIds;
  for (const auto& entry : entries)
    if (kept(entry)) keptIds.insert(entry.id);
  std::string text;
  RecordFold pruned;
  ReadLines(path_, [&](RecordLine&& line, const std::string& raw) {
    if (!keptIds.count(line.Id())) return;
    text += raw;
    text += '\n';
    pruned.Apply(std::move(line));
  });
  std::lock_guard lock(mutex_);
  try {
    replacer_.Replace(path_, text);
  } catch (...) {
    fold_ = std::move(whole);
    tornTail_ = read.tornTail;
    throw;
  }
  fold_ = std::move(pruned);
  tornTail_ = false;
}

std::string JobRecord::NewId(RecordTime now) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto lock = Opened();
  for (;;) {
    std::string id;
    for (std::uint64_t value : {static_cast<std::uint64_t>(now.time_since_epoch().count()),
                                static_cast<std::uint64_t>(random_())}) {
      if (!id.empty()) id += '-';
      std::string part;
      do {
        part.insert(part.begin(), kDigits[value & 15]);
        value >>= 4;
      } while (value);
      id += part;
    }
    if (!fold_.Find(id)) return id;
  }
}

void JobRecord::Listed(const RecordEntry& entry) {
  const std::string line = RecordLine::Listed(entry);
  const auto lock = Opened();
  AppendLocked(line);
  sending_.erase(entry.id);
}

// A key's job that never reached the list and is not on its way there in this run was cut short
// by the run's end before its ticket was whole: it is marked deleted, and the key names the new
// job.
WebJobRecord::Sent JobRecord::WebJobSent(const WebSending& job) {
  const std::string line = RecordLine::WebSent(job);
  const auto lock = Opened();
  if (!job.key.empty()) {
    if (const RecordEntry* first = fold_.Keyed(job.site, job.key)) {
      const bool sending = sending_.count(first->id) > 0;
      if (first->EverListed() || sending) return {first->id, false, sending};
      if (!first->filesDeleted) AppendLocked(RecordLine::Deleted(first->id, job.at));
    }
  }
  AppendLocked(line);
  sending_.insert(job.id);
  return {job.id, true, false};
}

void JobRecord::WebJobDropped(const std::string& id, RecordTime at) {
  const std::string line = RecordLine::Deleted(id, at);
  const auto lock = Opened();
  sending_.erase(id);
  AppendLocked(line);
}

std::optional<RecordEntry> JobRecord::WebJobOfTicket(const std::string& ticketPath) const {
  const auto lock = Opened();
  const RecordEntry* entry = fold_.WebTicket(ticketPath);
  return entry ? std::optional(*entry) : std::nullopt;
}

void JobRecord::CopyHanded(const std::string& id, std::int64_t spoolerJob, RecordTime at) {
  Append(RecordLine::CopyHanded(id, spoolerJob, at));
}

void JobRecord::CopySent(const std::string& id, std::int64_t spoolerJob, RecordTime at) {
  Append(RecordLine::CopySent(id, spoolerJob, at));
}

void JobRecord::Ended(const std::string& id, const PressEnd& end) {
  Append(RecordLine::Ended(id, end));
}

void JobRecord::Deleted(const std::string& id, RecordTime at) {
  Append(RecordLine::Deleted(id, at));
}

// The line folds in as it will be read back, so what the record holds is what a later run reads.
void JobRecord::Append(const std::string& line) {
  const auto lock = Opened();
  AppendLocked(line);
}

void JobRecord::AppendLocked(const std::string& line) {
  const auto parsed = RecordLine::Parse(std::string_view(line).substr(0, line.size() - 1));
  try {
    appender_.AppendSynced(path_, tornTail_ ? "\n" + line : line);
  } catch (...) {
    // Part of the line may be in the file: the next one starts on a line of its own.
    tornTail_ = true;
    throw;
  }
  tornTail_ = false;
  if (parsed) fold_.Apply(*parsed);
}

std::optional<RecordEntry> JobRecord::Find(const std::string& id) const {
  const auto lock = Opened();
  const RecordEntry* entry = fold_.Find(id);
  return entry ? std::optional(*entry) : std::nullopt;
}

std::optional<RecordEntry> JobRecord::SameFile(const RecordedFile& file) const {
  const auto lock = Opened();
  const RecordEntry* entry = fold_.SameFile(file);
  return entry ? std::optional(*entry) : std::nullopt;
}

std::vector<RecordEntry> JobRecord::Entries() const {
  const auto lock = Opened();
  return fold_.Entries();
}

std::string RecordPathIn(const std::string& exeDir) {
  return exeDir + std::string(kRecordFileName);
}

}  // namespace quillaven
