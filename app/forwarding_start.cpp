// The guard or the hand-off: all that a forwarding start does, so it needs nothing else of the
// core.
#include "app/forwarding_start.h"

#include <cstdio>

#include "intake/forward.h"
#include "interfaces/exception.h"

namespace quillaven {
namespace {

// One line on standard error; through the C library, so a forwarding start needs no streams.
void Say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

std::optional<int> TakeGuardOrForward(const std::string& commandLineText, InstanceGuard& guard,
                                      HandOffClient& handOff) {
  if (guard.TryTake()) return std::nullopt;
  try {
    ForwardToRunningInstance(handOff, commandLineText);
    return 0;
  } catch (const Exception& error) {
    Say(error.Message());
    return 1;
  }
}

int FailStart(const std::string& why, InstanceGuard& guard) {
  Say("quillaven: " + why);
  guard.Release();
  return 1;
}

}  // namespace quillaven
