// Deleting a job's two files: the ticket that belongs to the data file, then the data file.
#pragma once

#include <string>

namespace quillaven {

// Deletes dataFileName + ".job" and then dataFileName, logging one line for each.
void DeleteJobFilesLogged(const std::string& dataFileName);
// The same without a word in the log, as printing with deletion does.
void DeleteJobFilesQuietly(const std::string& dataFileName);

}  // namespace quillaven
