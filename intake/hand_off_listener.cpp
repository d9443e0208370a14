// HandOffListener: accepting, the sender check, gathering within the bound, and taking the text.
#include "intake/hand_off_listener.h"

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

}  // namespace

HandOffListener::HandOffListener(HandOffSockets& sockets, ClientRead onClientRead)
    : sockets_(sockets), onClientRead_(std::move(onClientRead)) {}

HandOffListener::~HandOffListener() {
  // Closes the sockets directly, since Discard would erase map entries under this loop.
  for (auto& [connection, state] : connections_) sockets_.Close(connection);
}

// Refuse erases the entry it is given, so the loop takes the first one afresh until none is left.
// A second call finds the map empty and stops at closed_.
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
  // Takes connections until Accept returns a negative number, so one call serves a whole queue.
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
        // The sender can no longer be named, so the text is still gathered, but TakeText checks
        // the files it leads to.
        connections_[connection] = {std::string(), false};
        break;
    }
  }
}

void HandOffListener::ConnectionReady(int connection) {
  const auto found = connections_.find(connection);
  // An event for a connection already discarded or refused is ignored.
  if (found == connections_.end()) return;
  if (const int error = sockets_.PendingError(connection)) {
    Discard(connection);
    throw Exception("Asynchronous socket error " + std::to_string(error));
  }
  HandOffSockets::Read read;
  try {
    // The stored text is passed in again at each call, so a text arriving in pieces gathers there
    // and the bound applies to its total.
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
  // The sender has not closed yet, so the entry stays for the next event.
  if (read != HandOffSockets::Read::kClosed) return;
  // Text and flag are taken out first because Discard erases the entry found points to. Discard
  // comes before TakeText, so an exception from onClientRead_ leaves no connection behind.
  const std::string text = std::move(found->second.text);
  const bool senderKnown = found->second.senderKnown;
  Discard(connection);
  TakeText(text, senderKnown);
}

void HandOffListener::TakeText(const std::string& text, bool senderKnown) {
  if (text.empty()) return;
  // The files are examined only when the sender is unknown.
  if (!senderKnown && !NamesTicketOfThisUser(text)) {
    ToLog(kLogChannel, kNotThisUsersMessage + text);
    return;
  }
  onClientRead_(text);
}

// Nobody but the owner (or the superuser) makes files of that owner, so another user cannot get a
// job of theirs listed this way.
bool HandOffListener::NamesTicketOfThisUser(const std::string& text) {
  // Ownership of the ticket is settled before it is opened, and the data file it names must pass
  // the same test.
  if (!sockets_.OwnedByThisUser(text)) return false;
  StringList lines;
  try {
    lines.LoadFromFile(text);
  } catch (const EFOpenError&) {
    return false;
  }
  return sockets_.OwnedByThisUser(JobTicket(lines.Text()).File());
}

// The number is passed by value because Close hands in the map's own key, which the erase
// destroys.
void HandOffListener::Discard(int connection) {
  connections_.erase(connection);
  sockets_.Close(connection);
}

void HandOffListener::Refuse(int connection) {
  connections_.erase(connection);
  sockets_.Reset(connection);
}

}  // namespace quillaven
