// dlopen of the running instance's module; it stays loaded until the process ends.
#include "platform/posix/instance_module.h"

#include <dlfcn.h>

#include "interfaces/exception.h"

namespace quillaven {

RunInstanceFunction LoadInstanceModule(const std::string& exeDir) {
  void* module = dlopen((exeDir + kInstanceModule).c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!module) throw Exception(dlerror());
  auto run = reinterpret_cast<RunInstanceFunction>(dlsym(module, kRunInstanceSymbol));
  if (!run) throw Exception(dlerror());
  return run;
}

}  // namespace quillaven
