// quillaven: the executable. Forwards to a running instance with nothing loaded but the C++
// runtime, or takes the guard and becomes the running instance from libquillaven_instance.so.
#include <string>
#include <vector>

#include "app/forwarding_start.h"
#include "base/program_paths.h"
#include "interfaces/exception.h"
#include "platform/posix/hand_off_client_posix.h"
#include "platform/posix/instance_guard_posix.h"
#include "platform/posix/program_modules.h"

int main(int argc, char** argv) {
  using namespace quillaven;
  PosixInstanceGuard guard;
  {
    PosixHandOffClient handOff;
    const std::string text = JoinArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto forwarded = TakeGuardOrForward(text, guard, handOff)) return *forwarded;
  }
  RunInstanceFunction runInstance;
  try {
    runInstance = LoadInstanceModule(ExtractFileDir(ExecutablePath()));
  } catch (const Exception& error) {
    return FailStart("cannot load the program library: " + error.Message(), guard);
  }
  return runInstance(guard);
}
