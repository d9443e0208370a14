// The five variables that point the companion programs at this copy of the program.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/program_paths.h"

namespace quillaven {

// The variable names in the order they are written, deleted and reported.
inline constexpr std::array<std::string_view, 5> kVariableNames = {
    "QUILLAVEN", "QUILLAVENJOBS", "KVL_DATA_PATH", "AMBREL", "AMBREL_TEMP"};

// Each name with the path it is set to, in writing order.
std::vector<std::pair<std::string, std::string>> VariableValues(const ProgramPaths& paths);

// The nine lines the Settings page shows of what "Install" writes.
std::vector<std::string> InstallerMemoLines(const ProgramPaths& paths);

}  // namespace quillaven
