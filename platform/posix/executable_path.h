// Where the running executable lies.
#pragma once

#include <string>

namespace quillaven {

// The resolved path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

}  // namespace quillaven
