// Loads the windowing layer from a shared module beside the executable.
#pragma once

#include <memory>
#include <string>

#include "interfaces/front_end.h"

namespace quillaven {

inline constexpr char kFrontEndModule[] = "libquillaven_ui.so";

// Loads exeDir + kFrontEndModule and makes its FrontEnd; throws Exception with the loader's
// message when the module or its entry cannot be found.
std::unique_ptr<FrontEnd> LoadFrontEndModule(const std::string& exeDir);

}  // namespace quillaven
