// The forwarding start, all of it: the command-line text it hands over, the guard or the hand-off,
// and the sending end of the hand-off channel. It needs nothing else of the core.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/hand_off_channel.h"
#include "interfaces/hand_off_client.h"
#include "interfaces/instance_guard.h"

namespace quillaven {

// The text after the program name of a whole command line: leading blanks skipped, the program
// name (quoted or not) and the blanks after it removed, the rest kept as it is. It is one ticket
// path, never split.
std::string CommandLineText(std::string_view commandLine);

// The text of a command given as separate arguments: the arguments joined by one blank, so a
// path given as one argument arrives unchanged and one with blanks given unquoted arrives whole.
std::string JoinArguments(const std::vector<std::string>& arguments);

// Delivers text, unchanged, to the running instance over one connection; an empty text is a
// connection without data. Returns once the running instance has answered that it took the text.
// Throws ESocketError when it cannot connect or send, ("send", without connecting) when text is
// longer than kMaxHandOffText, with the running instance's reason when it refused the text, and
// when the connection ended without an answer.
void ForwardToRunningInstance(HandOffClient& client, const std::string& text);

// The first step of every start. Takes the guard; when another process holds it, hands
// commandLineText to the running instance. Returns nothing when this process now holds the guard
// and becomes the running instance; otherwise the forwarding start's exit code: 0 when handed
// over, 1 (with the reason on standard error) when not.
std::optional<int> TakeGuardOrForward(const std::string& commandLineText, InstanceGuard& guard,
                                      HandOffClient& handOff);

// A start that cannot go on: says why on standard error ("quillaven: <why>"), lets the guard go
// and returns 1.
int FailStart(const std::string& why, InstanceGuard& guard);

}  // namespace quillaven
