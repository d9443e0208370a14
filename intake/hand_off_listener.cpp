// HandOffListener: accepting, the sender check, gathering within the bound, taking the text, and
// the answer.
#include "intake/hand_off_listener.h"

#include <cstring>
#include <utility>

#include "base/string_list.h"
#include "intake/forward.h"
#include "interfaces/exception.h"
#include "jobs/job_ticket.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

inline constexpr char kTooLongMessage[] = "Hand-off refused: text longer than 4096 bytes";
static_assert(kMaxHandOffText == 4096, "the refusal names the bound");
inline constexpr char kUnprovenMessage[] =
    "Hand-off refused: sender did not prove it runs as this user, connection closed unread";
inline constexpr char kNotThisUsersMessage[] =
    "Hand-off refused: sender gone, and the ticket or its data file is not this user's: ";
inline constexpr char kNotListedMessage[] = "Cannot list the job ";

}  // namespace

HandOffListener::HandOffListener(HandOffSockets& sockets, ClientRead onClientRead)
    : sockets_(sockets), onClientRead_(std::move(onClientRead)) {}

HandOffListener::~HandOffListener() {
  for (auto& [connection, state] : connections_) sockets_.Close(connection);
}

void HandOffListener::Close() {
  while (!connections_.empty()) Refuse(connections_.begin()->first);
  if (closed_) return;
  closed_ = true;
  sockets_.CloseListener();
}

// Any local user can reach the port: a connection of another user, or of a sender that did not
// prove it runs as this user, is closed unread.
void HandOffListener::ConnectionsWaiting() {
  if (closed_) return;
  for (int connection; (connection = sockets_.Accept()) >= 0;) {
    std::string who;
    switch (sockets_.SenderOf(connection, who)) {
      case HandOffSockets::Sender::kOtherUser:
        sockets_.Close(connection);
        ToLog(kLogChannel, "Hand-off refused: connection of " + who + " closed unread");
        break;
      case HandOffSockets::Sender::kUnproven:
        sockets_.Close(connection);
        ToLog(kLogChannel, kUnprovenMessage);
        break;
      case HandOffSockets::Sender::kThisUser:
        connections_[connection] = {std::string(), true};
        break;
      case HandOffSockets::Sender::kGone:
        connections_[connection] = {std::string(), false};
        break;
    }
  }
}

void HandOffListener::ConnectionReady(int connection) {
  const auto found = connections_.find(connection);
  if (found == connections_.end()) return;
  if (const int error = sockets_.PendingError(connection)) {
    Discard(connection);
    throw Exception("Asynchronous socket error " + std::to_string(error));
  }
  HandOffSockets::Read read;
  try {
    read = sockets_.ReadWaiting(connection, found->second.text, kMaxHandOffText);
  } catch (const ESocketError&) {
    Discard(connection);
    throw;
  }
  if (read == HandOffSockets::Read::kTooLong) {
    Refuse(connection);
    ToLog(kLogChannel, kTooLongMessage);
    return;
  }
  if (read != HandOffSockets::Read::kClosed) return;
  const std::string text = std::move(found->second.text);
  const bool senderKnown = found->second.senderKnown;
  connections_.erase(found);
  TakeAndAnswer(connection, text, senderKnown);
}

// The sender hears that its text was taken only once its job is listed. A failure to list it is
// answered with the reason, which names the job, and then raised for the exception box; an error
// of another kind, which has no text for the sender, closes the connection without an answer.
void HandOffListener::TakeAndAnswer(int connection, const std::string& text, bool senderKnown) {
  std::string refusal;
  try {
    refusal = TakeText(text, senderKnown);
  } catch (const Exception& error) {
    const std::string reason = NamingTheJob(error.Message(), text);
    Answer(connection, Refusal(reason));
    if (reason == error.Message()) throw;
    throw Exception(reason);
  } catch (...) {
    sockets_.Close(connection);
    throw;
  }
  Answer(connection, refusal.empty() ? std::string(kHandOffTaken) : Refusal(refusal));
}

// Returns the refusal it logged, or nothing when the text is taken. An empty text names no job:
// there is nothing to list, and nothing is refused.
std::string HandOffListener::TakeText(const std::string& text, bool senderKnown) {
  if (text.empty()) return std::string();
  if (!senderKnown && !NamesTicketOfThisUser(text)) {
    const std::string refusal = kNotThisUsersMessage + text;
    ToLog(kLogChannel, refusal);
    return refusal;
  }
  onClientRead_(text);
  return std::string();
}

// Nobody but the owner (or the superuser) makes files of that owner, so another user cannot get a
// job of theirs listed this way.
bool HandOffListener::NamesTicketOfThisUser(const std::string& text) {
  if (!sockets_.OwnedByThisUser(text)) return false;
  StringList lines;
  try {
    lines.LoadFromFile(text);
  } catch (const EFOpenError&) {
    return false;
  }
  return sockets_.OwnedByThisUser(JobTicket(lines.Text()).File());
}

// A message that ends with the ticket's path after a blank (the ticket's own "Cannot open file
// ...") names the job already; any other (a full disk's, say) gets the path in front.
std::string HandOffListener::NamingTheJob(const std::string& message, const std::string& text) {
  if (message.size() > text.size() && message.ends_with(text) &&
      message[message.size() - text.size() - 1] == ' ')
    return message;
  if (message.empty()) return kNotListedMessage + text;
  return kNotListedMessage + text + ": " + message;
}

std::string HandOffListener::Refusal(const std::string& reason) {
  const std::size_t room = kMaxHandOffAnswer - std::strlen(kHandOffRefused) - 1;
  return kHandOffRefused + reason.substr(0, room) + "\n";
}

void HandOffListener::Answer(int connection, const std::string& answer) {
  sockets_.Answer(connection, answer);
  sockets_.Close(connection);
}

void HandOffListener::Discard(int connection) {
  connections_.erase(connection);
  sockets_.Close(connection);
}

void HandOffListener::Refuse(int connection) {
  connections_.erase(connection);
  sockets_.Reset(connection);
}

}  // namespace quillaven
