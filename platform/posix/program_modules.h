// Where the executable lies and the modules beside it that a start loads: the running instance's
// (loaded by the executable once it holds the guard) and the window library's (loaded by the
// running instance), so that a forwarding start loads nothing but the C++ runtime.
#pragma once

#include <memory>
#include <string>

#include "interfaces/front_end.h"
#include "interfaces/instance_guard.h"

namespace quillaven {

inline constexpr char kInstanceModule[] = "libquillaven_instance.so";
inline constexpr char kFrontEndModule[] = "libquillaven_ui.so";

// Name of the function the instance module exports: runs the instance for the guard this process
// holds and returns the process's exit code. It lets no exception out: the module has the shared
// C++ runtime, the executable one of its own, and nothing of either crosses between them.
inline constexpr char kRunInstanceSymbol[] = "QuillavenRunInstance";
using RunInstanceFunction = int (*)(InstanceGuard& guard) noexcept;

// The resolved path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

// Loads exeDir + kInstanceModule and returns its entry; throws Exception with the loader's message
// when the module or its entry cannot be found. The module stays loaded until the process ends.
RunInstanceFunction LoadInstanceModule(const std::string& exeDir);

// Loads exeDir + kFrontEndModule and makes its FrontEnd; throws Exception with the loader's
// message when the module or its entry cannot be found. The module stays loaded until the process
// ends.
std::unique_ptr<FrontEnd> LoadFrontEndModule(const std::string& exeDir);

}  // namespace quillaven
