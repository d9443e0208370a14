// The forwarding start: the command-line text, the guard or the hand-off, and the send with the
// listener's answer.
#include "app/forwarding_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

inline constexpr char kNoAnswerMessage[] =
    "Hand-off not taken: the running instance closed the connection without an answer";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// One line on standard error; through the C library, so a forwarding start needs no streams.
void Say(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace

std::string CommandLineText(std::string_view commandLine) {
  std::size_t i = 0;
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  if (i < commandLine.size() && commandLine[i] == '"') {
    ++i;
    while (i < commandLine.size() && commandLine[i] != '"' && commandLine[i] != '\t') ++i;
    if (i < commandLine.size() && commandLine[i] == '"') ++i;
  } else {
    while (i < commandLine.size() && !IsBlank(commandLine[i])) ++i;
  }
  while (i < commandLine.size() && IsBlank(commandLine[i])) ++i;
  return std::string(commandLine.substr(i));
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const auto& argument : arguments) {
    if (&argument != &arguments.front()) text += ' ';
    text += argument;
  }
  return text;
}

void ForwardToRunningInstance(HandOffClient& client, const std::string& text) {
  // The running instance would refuse it unread.
  if (text.size() > kMaxHandOffText)
    throw SocketError(std::strerror(ENAMETOOLONG), ENAMETOOLONG, "send");
  client.Connect(kHandOffAddress, kHandOffPort);
  if (!text.empty()) client.Send(text);
  const std::string answer = client.ReadAnswer(kMaxHandOffAnswer);
  if (answer == kHandOffTaken) return;
  // A close of any kind without the answer never counts as taken.
  if (!answer.starts_with(kHandOffRefused) || answer.back() != '\n')
    throw ESocketError(kNoAnswerMessage);
  const std::size_t start = std::strlen(kHandOffRefused);
  throw ESocketError(answer.substr(start, answer.size() - start - 1));
}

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
