// ForwardToRunningInstance: a text within the bound, then connect, one write, and the listener's
// answer.
#include "intake/forward.h"

#include <cerrno>
#include <cstring>

#include "interfaces/exception.h"

namespace quillaven {
namespace {

inline constexpr char kNoAnswerMessage[] =
    "Hand-off not taken: the running instance closed the connection without an answer";

}  // namespace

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

}  // namespace quillaven
