// The number of files the process may hold open at once.
#pragma once

namespace quillaven {

// Raises the soft limit on open files to the hard limit, so every listed job can hold its two
// files. False when the limit could not be raised; the old limit then stays.
bool RaiseOpenFileLimit();

}  // namespace quillaven
