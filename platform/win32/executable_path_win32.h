// Where the running executable lies.
#pragma once

#include <string>

namespace quillaven {

// The full path of the running executable (GetModuleFileNameA); empty when it cannot be read.
std::string ExecutablePath();

// The folder part of ExecutablePath(), up to and including its last "\"; empty when none.
std::string ExecutableFolder();

}  // namespace quillaven
