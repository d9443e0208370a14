// The first step of every start: take the instance guard, or hand the command line over.
#pragma once

#include <optional>
#include <string>

#include "interfaces/hand_off_client.h"
#include "interfaces/instance_guard.h"

namespace quillaven {

// Takes the guard; when another process holds it, hands commandLineText to the running instance.
// Returns nothing when this process now holds the guard and becomes the running instance;
// otherwise the forwarding start's exit code: 0 when handed over, 1 (with the reason on standard
// error) when not.
std::optional<int> TakeGuardOrForward(const std::string& commandLineText, InstanceGuard& guard,
                                      HandOffClient& handOff);

// A start that cannot go on: says why on standard error ("quillaven: <why>"), lets the guard go
// and returns 1.
int FailStart(const std::string& why, InstanceGuard& guard);

}  // namespace quillaven
