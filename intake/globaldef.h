// Process-wide values shared by the job list and its panels.
#pragma once

#include <mutex>

namespace quillaven {

// Held while a job panel is added to the list or removed from it; re-entrant, never destroyed.
std::recursive_mutex& JobListLock();

}  // namespace quillaven
