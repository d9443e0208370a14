// A job's ticket reading, file locks with their log lines, the deletion of its files, and raw
// printing.
#include "jobs/job.h"

#include <cstdio>
#include <filesystem>
#include <thread>

#include "interfaces/exception.h"
#include "interfaces/file_system_path.h"
#include "jobs/print_raw.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

inline constexpr char kParameterHeader[] = "Job parameter:";
inline constexpr char kFileParameter[] = "\tfile: ";
inline constexpr char kNameParameter[] = "\tname: ";
inline constexpr char kPrinterParameter[] = "\tprinter: ";
inline constexpr char kCopiesParameter[] = "\tcopies: ";
inline constexpr char kLockSucceeded[] = "Lock file successfully: ";
inline constexpr char kLockFailed[] = "Lock file error: ";
inline constexpr char kUnlocked[] = "Unlock file ";

// Locks path into held unless it is held already, and logs the outcome.
void Lock(FileLocks& files, const std::string& path, std::unique_ptr<HeldFile>& held) {
  if (held) return;
  held = files.LockFile(path);
  ToLog(kLogChannel, (held ? kLockSucceeded : kLockFailed) + path);
}

// The whole ticket at path. Read through the lock that LockFiles takes, kept in held, when no one
// else holds the file: one open serves both. Otherwise read under a shared lock, so that one taken
// by another opener still refuses it, and nothing is held.
std::string ReadTicket(FileLocks& files, const std::string& path, std::unique_ptr<HeldFile>& held) {
  held = files.LockFile(path);
  if (!held) return files.ReadSharedFile(path);
  std::string text;
  if (!held->ReadToEnd(text)) {
    held.reset();
    throw EFOpenError(path);
  }
  return text;
}

// Frees held and logs it; the file is freed before the line is written.
void Unlock(const std::string& path, std::unique_ptr<HeldFile>& held) {
  if (!held) return;
  held.reset();
  ToLog(kLogChannel, kUnlocked + path);
}

// One of a job's paths to delete, with the file the job held there; none: the job held no file
// there, so the path is deleted whatever it leads to.
struct JobFilePath {
  std::string path;
  std::optional<FileIdentity> held;
};

// Follows the path of a file left in place because its name leads to another file now.
inline constexpr char kLeftForAnotherFile[] =
    ". Left: the name leads to another file than the job's.";

// Follows the path of a file left in place because the job's ticket was written again since it
// was read: the files are another job's now.
inline constexpr char kLeftForRewrittenTicket[] =
    ". Left: the job's ticket was written again since it was listed.";

enum class Deleted { kYes, kFailed, kLeft };

// Files only: a folder of the same name is never removed, nor a file that is not the job's.
Deleted DeleteFile(FileLocks& files, const JobFilePath& file) {
  if (file.held) {
    const std::optional<FileIdentity> now = files.IdentityOf(file.path);
    if (now && *now != *file.held) return Deleted::kLeft;
  }
  std::error_code ignored;
  return !std::filesystem::is_directory(FileSystemPath(file.path), ignored) &&
                 std::remove(file.path.c_str()) == 0
             ? Deleted::kYes
             : Deleted::kFailed;
}

void LogLeft(const std::string& path) {
  ToLog(kLogChannel, "Delete file " + path + kLeftForAnotherFile);
}

// One line for how deleting path went; the data file's failure is spelt "Delete File".
void LogDeletion(const std::string& path, Deleted outcome, const char* failedPrefix) {
  switch (outcome) {
    case Deleted::kYes:
      ToLog(kLogChannel, "Delete file " + path + ". Successfully.");
      break;
    case Deleted::kFailed:
      ToLog(kLogChannel, failedPrefix + path + ". Error.");
      break;
    case Deleted::kLeft:
      LogLeft(path);
      break;
  }
}

// Leaves ticket and data in place, with a line for each.
void LeaveRewrittenJobFiles(const std::string& ticket, const std::string& data) {
  ToLog(kLogChannel, "Delete file " + ticket + kLeftForRewrittenTicket);
  ToLog(kLogChannel, "Delete file " + data + kLeftForRewrittenTicket);
}

// Deletes ticket, then data, logging one line for each. A path that leads to another file than
// the one the job held (a new job under the same name) is left as it is, with its line. True when
// the ticket was deleted.
bool DeleteJobFilesLogged(FileLocks& files, const JobFilePath& ticket, const JobFilePath& data) {
  const Deleted ticketDeleted = DeleteFile(files, ticket);
  LogDeletion(ticket.path, ticketDeleted, "Delete file ");
  LogDeletion(data.path, DeleteFile(files, data), "Delete File ");
  return ticketDeleted == Deleted::kYes;
}

// The same without a word in the log, as printing with deletion does, but for a path left.
bool DeleteJobFilesQuietly(FileLocks& files, const JobFilePath& ticket, const JobFilePath& data) {
  const Deleted ticketDeleted = DeleteFile(files, ticket);
  if (ticketDeleted == Deleted::kLeft) LogLeft(ticket.path);
  if (DeleteFile(files, data) == Deleted::kLeft) LogLeft(data.path);
  return ticketDeleted == Deleted::kYes;
}

}  // namespace

// The data file as a press reads it on its thread: each read under the job's lock, none once the
// file is freed.
class Job::SharedDataFile : public HeldFile {
 public:
  explicit SharedDataFile(Job& job) : job_(job) {}
  bool Rewind() override {
    std::lock_guard lock(job_.dataFileMutex_);
    return job_.dataFile_ != nullptr && job_.dataFile_->Rewind();
  }
  std::int64_t Read(char* buffer, std::size_t size) override {
    std::lock_guard lock(job_.dataFileMutex_);
    return job_.dataFile_ != nullptr ? job_.dataFile_->Read(buffer, size) : -1;
  }

 private:
  Job& job_;
};

Job::Job(const std::string& ticketPath, const JobServices& services)
    : services_(services),
      ticketText_(ReadTicket(services.files, ticketPath, ticketReadHold_)),
      ticket_(ticketText_),
      ticketFileName_(ticketPath),
      convertedName_(ConvertedJobName(ticket_.Name(), services.text)) {}

Job::~Job() {
  // A sink that fails while the job goes cannot be reported any more; the files are freed
  // regardless, as the members go.
  try {
    UnlockFiles();
  } catch (...) {
  }
}

void Job::LogParameters() const {
  ToLog(kLogChannel, kParameterHeader);
  ToLog(kLogChannel, kFileParameter + DataFileName());
  ToLog(kLogChannel, kNameParameter + ConvertedName());
  ToLog(kLogChannel, kPrinterParameter + PrinterName());
  ToLog(kLogChannel, kCopiesParameter + CopiesText());
}

void Job::LockFiles() {
  std::lock_guard lock(dataFileMutex_);
  Lock(services_.files, DataFileName(), dataFile_);
  if (!ticketFile_ && ticketReadHold_) {
    ticketFile_ = std::move(ticketReadHold_);  // locked since it was read
    ToLog(kLogChannel, kLockSucceeded + TicketFileName());
  } else {
    Lock(services_.files, TicketFileName(), ticketFile_);
  }
  if (dataFile_ && !dataIdentity_) dataIdentity_ = dataFile_->Identity();
  if (ticketFile_ && !ticketIdentity_) ticketIdentity_ = ticketFile_->Identity();
}

void Job::DeleteFiles(bool logEach) {
  const bool rewritten = TicketRewritten();
  UnlockFiles();
  const JobFilePath ticket{TicketFileNameOf(DataFileName()), ticketIdentity_};
  const JobFilePath data{DataFileName(), dataIdentity_};
  if (rewritten) {
    LeaveRewrittenJobFiles(ticket.path, data.path);
    ticketIdentity_.reset();  // the path stands for the new job now
    return;
  }
  const bool keeps = !logEach && services_.kept != nullptr && services_.kept->Keeping();
  const bool ticketDeleted =
      keeps
          ? services_.kept->Keep(ticket.path, ticket.held, data.path, data.held, ticketText_).ticket
      : logEach ? DeleteJobFilesLogged(services_.files, ticket, data)
                : DeleteJobFilesQuietly(services_.files, ticket, data);
  // The ticket held is gone, and its number may soon name a new file.
  if (ticketDeleted && ticketIdentity_) ticketIdentity_.reset();
}

// Read again through the descriptor that holds the ticket: the same file, as it is now. A ticket
// that cannot be read again is taken as unchanged.
bool Job::TicketRewritten() {
  std::lock_guard lock(dataFileMutex_);
  if (!ticketFile_) return false;
  std::string now;
  if (!ticketFile_->Rewind() || !ticketFile_->ReadToEnd(now)) return false;
  return now != ticketText_;
}

void Job::UnlockFiles() {
  std::lock_guard lock(dataFileMutex_);
  UnlockHeldFiles();
}

// Tried again and again rather than a timed lock, whose wait ThreadSanitizer cannot follow.
bool Job::UnlockFilesBy(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(dataFileMutex_, std::defer_lock);
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  UnlockHeldFiles();
  return true;
}

void Job::UnlockHeldFiles() {
  ticketReadHold_.reset();  // never logged as locked, so freed without a line
  Unlock(DataFileName(), dataFile_);
  Unlock(TicketFileName(), ticketFile_);
}

RawPrintResult Job::PrintRaw(Spooler& spooler, RawPrintListener& listener) {
  SharedDataFile dataFile(*this);
  bool held = false;
  {
    std::lock_guard lock(dataFileMutex_);
    held = dataFile_ != nullptr;
  }
  return SendRawDocument(spooler, PrinterName(), ConvertedName(), held ? &dataFile : nullptr,
                         listener);
}

}  // namespace quillaven
