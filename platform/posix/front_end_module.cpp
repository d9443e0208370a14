// dlopen of the windowing module; it stays loaded until the process ends.
#include "platform/posix/front_end_module.h"

#include <dlfcn.h>

#include "interfaces/exception.h"

namespace quillaven {

std::unique_ptr<FrontEnd> LoadFrontEndModule(const std::string& exeDir) {
  void* module = dlopen((exeDir + kFrontEndModule).c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!module) throw Exception(dlerror());
  auto create = reinterpret_cast<CreateFrontEndFunction>(dlsym(module, kCreateFrontEndSymbol));
  if (!create) throw Exception(dlerror());
  return std::unique_ptr<FrontEnd>(create());
}

}  // namespace quillaven
