// The deletion steps of the Delete and Print actions.
#include "jobs/job_files.h"

#include <cstdio>
#include <filesystem>

#include "interfaces/file_system_path.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

// Files only: a folder of the same name is never removed.
bool DeleteFile(const std::string& path) {
  std::error_code ignored;
  return !std::filesystem::is_directory(FileSystemPath(path), ignored) &&
         std::remove(path.c_str()) == 0;
}

}  // namespace

void DeleteJobFilesLogged(const std::string& dataFileName) {
  const std::string ticket = dataFileName + ".job";
  ToLog(kLogChannel,
        "Delete file " + ticket + (DeleteFile(ticket) ? ". Successfully." : ". Error."));
  ToLog(kLogChannel, DeleteFile(dataFileName) ? "Delete file " + dataFileName + ". Successfully."
                                              : "Delete File " + dataFileName + ". Error.");
}

void DeleteJobFilesQuietly(const std::string& dataFileName) {
  DeleteFile(dataFileName + ".job");
  DeleteFile(dataFileName);
}

}  // namespace quillaven
