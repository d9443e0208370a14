// Loads the running instance from a shared module beside the executable, so that a forwarding
// start loads nothing but the C++ runtime.
#pragma once

#include <string>

#include "interfaces/instance_guard.h"

namespace quillaven {

inline constexpr char kInstanceModule[] = "libquillaven_instance.so";

// Name of the function the instance module exports: runs the instance for the guard this process
// holds and returns the process's exit code. It lets no exception out: the module has the shared
// C++ runtime, the executable one of its own, and nothing of either crosses between them.
inline constexpr char kRunInstanceSymbol[] = "QuillavenRunInstance";
using RunInstanceFunction = int (*)(InstanceGuard& guard) noexcept;

// Loads exeDir + kInstanceModule and returns its entry; throws Exception with the loader's message
// when the module or its entry cannot be found.
RunInstanceFunction LoadInstanceModule(const std::string& exeDir);

}  // namespace quillaven
