// Whose a file is, as the file system says.
#pragma once

#include <string>

namespace quillaven {

// Whether path (its links followed) is a plain file owned by this process's user. False when it
// cannot be looked at.
bool OwnedByThisUser(const std::string& path);

}  // namespace quillaven
