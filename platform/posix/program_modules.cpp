// The executable's path from /proc/self/exe, and dlopen of the modules beside it.
#include "platform/posix/program_modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

// dlopen of exeDir + module; the symbol named by entry, or Exception with the loader's message.
void* LoadEntry(const std::string& exeDir, const char* module, const char* entry) {
  void* handle = dlopen((exeDir + module).c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) throw Exception(dlerror());
  void* symbol = dlsym(handle, entry);
  if (!symbol) throw Exception(dlerror());
  return symbol;
}

}  // namespace

std::string ExecutablePath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return (length <= 0 || length == sizeof path) ? std::string() : std::string(path, length);
}

RunInstanceFunction LoadInstanceModule(const std::string& exeDir) {
  return reinterpret_cast<RunInstanceFunction>(
      LoadEntry(exeDir, kInstanceModule, kRunInstanceSymbol));
}

std::unique_ptr<FrontEnd> LoadFrontEndModule(const std::string& exeDir) {
  auto create = reinterpret_cast<CreateFrontEndFunction>(
      LoadEntry(exeDir, kFrontEndModule, kCreateFrontEndSymbol));
  return std::unique_ptr<FrontEnd>(create());
}

}  // namespace quillaven
