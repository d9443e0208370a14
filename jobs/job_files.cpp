// The deletion steps of the Delete and Print actions.
#include "jobs/job_files.h"

#include <cstdio>
#include <filesystem>

#include "interfaces/file_system_path.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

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

}  // namespace

void LeaveRewrittenJobFiles(const std::string& ticket, const std::string& data) {
  ToLog(kLogChannel, "Delete file " + ticket + kLeftForRewrittenTicket);
  ToLog(kLogChannel, "Delete file " + data + kLeftForRewrittenTicket);
}

bool DeleteJobFilesLogged(FileLocks& files, const JobFilePath& ticket, const JobFilePath& data) {
  const Deleted ticketDeleted = DeleteFile(files, ticket);
  LogDeletion(ticket.path, ticketDeleted, "Delete file ");
  LogDeletion(data.path, DeleteFile(files, data), "Delete File ");
  return ticketDeleted == Deleted::kYes;
}

bool DeleteJobFilesQuietly(FileLocks& files, const JobFilePath& ticket, const JobFilePath& data) {
  const Deleted ticketDeleted = DeleteFile(files, ticket);
  if (ticketDeleted == Deleted::kLeft) LogLeft(ticket.path);
  if (DeleteFile(files, data) == Deleted::kLeft) LogLeft(data.path);
  return ticketDeleted == Deleted::kYes;
}

}  // namespace quillaven
