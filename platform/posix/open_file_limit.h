// The number of files the process may hold open at once, and its table of descriptors.
#pragma once

#include <cstddef>
#include <string>

namespace quillaven {

// Raises the soft limit on open files to the hard limit, so every listed job can hold its two
// files. False when the limit could not be raised; the old limit then stays.
bool RaiseOpenFileLimit();

// Grows the process's table of descriptors at once to hold about count more, within the soft
// limit, and leaves nothing open. Call it while the process has one thread: once threads run,
// each growth of the table waits for the kernel's read-copy-update grace period (milliseconds on
// a virtual machine), and on its way to 18,000 descriptors the table doubles some nine times.
void ReserveDescriptors(std::size_t count);

// The number of entries in folder, "." and ".." left out; 0 when it cannot be read.
std::size_t FolderEntryCount(const std::string& folder);

}  // namespace quillaven
