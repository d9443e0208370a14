// Deleting a job's two files: the ticket that belongs to the data file, then the data file, each
// only while its path still leads to the file the job held.
#pragma once

#include <optional>
#include <string>

#include "interfaces/file_identity.h"
#include "interfaces/file_locks.h"

namespace quillaven {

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

// Leaves ticket and data in place, with a line for each.
void LeaveRewrittenJobFiles(const std::string& ticket, const std::string& data);
// Deletes ticket, then data, logging one line for each. A path that leads to another file than
// the one the job held (a new job under the same name) is left as it is, with its line. True when
// the ticket was deleted.
bool DeleteJobFilesLogged(FileLocks& files, const JobFilePath& ticket, const JobFilePath& data);
// The same without a word in the log, as printing with deletion does, but for a path left.
bool DeleteJobFilesQuietly(FileLocks& files, const JobFilePath& ticket, const JobFilePath& data);

}  // namespace quillaven
