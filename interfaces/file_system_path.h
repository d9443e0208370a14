// Paths between the program's 8-bit text and std::filesystem. The program keeps every path as the
// operating system's 8-bit file names spell it: the bytes of the name on Linux, the ANSI code page
// on Windows, where std::filesystem would read narrow text in another encoding. The build picks the
// platform's source.
#pragma once

#include <filesystem>
#include <string>

namespace quillaven {

// path as std::filesystem names the same file.
std::filesystem::path FileSystemPath(const std::string& path);

// The 8-bit spelling of path; on Windows a character the ANSI code page lacks becomes "?", as the
// system's own 8-bit calls give it.
std::string NarrowPath(const std::filesystem::path& path);

// True when the directory entry at path is one that listings leave out as hidden: on Linux a name
// that begins with "."; on Windows a file with the hidden or the system attribute.
bool IsHiddenEntry(const std::filesystem::path& path);

}  // namespace quillaven
