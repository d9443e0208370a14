// HandOffListener: accepting, the sender check, the bounds on held connections and their time,
// gathering within the text bound, taking the text, and the answer.
#include "intake/hand_off_listener.h"

#include <cstring>
#include <utility>

#include "interfaces/exception.h"
#include "interfaces/hand_off_channel.h"
#include "logs/ulogs.h"

namespace quillaven {
namespace {

inline constexpr char kTooLongMessage[] = "Hand-off refused: text longer than 4096 bytes";
static_assert(kMaxHandOffText == 4096, "the refusal names the bound");
inline constexpr char kUnprovenMessage[] =
    "Hand-off refused: sender did not prove it runs as this user, connection closed unread";
inline constexpr char kGoneMessage[] =
    "Hand-off refused: sender gone before it could be identified, connection closed unread";
inline constexpr char kIdleMessage[] =
    "Hand-off refused: sender did not end its text within 5 seconds, connection closed";
static_assert(kHandOffIdleBound == std::chrono::seconds(5), "the refusal names the bound");
inline constexpr char kCrowdedMessage[] =
    "Hand-off refused: more than 128 connections open at once, the oldest closed unread";
static_assert(kMaxHeldHandOffs == 128, "the refusal names the bound");
inline constexpr char kNotListedMessage[] = "Cannot list the job ";

}  // namespace

HandOffListener::HandOffListener(HandOffSockets& sockets, EventLoop& loop,
                                 HandOffReceiver& receiver, std::chrono::milliseconds idleBound)
    : sockets_(sockets), receiver_(receiver), idleBound_(idleBound), delayed_(loop) {}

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

// Any local user can reach the port: only a sender the system names as this user is heard. One
// gone before it could be named may have been anyone's, so it is refused too; a forwarding start
// keeps its end open until the listener closes, so it is always named.
void HandOffListener::ConnectionsWaiting() {
  if (closed_) return;
  for (int connection; (connection = sockets_.Accept()) >= 0;) {
    std::string who;
    switch (sockets_.SenderOf(connection, who)) {
      case HandOffSockets::Sender::kOtherUser:
        sockets_.Reset(connection);
        ToLog(kLogChannel, "Hand-off refused: connection of " + who + " closed unread");
        break;
      case HandOffSockets::Sender::kUnproven:
        sockets_.Reset(connection);
        ToLog(kLogChannel, kUnprovenMessage);
        break;
      case HandOffSockets::Sender::kGone:
        sockets_.Reset(connection);
        ToLog(kLogChannel, kGoneMessage);
        break;
      case HandOffSockets::Sender::kThisUser:
        Hold(connection);
        break;
    }
  }
}

void HandOffListener::Hold(int connection) {
  const std::uint64_t serial = taken_++;
  connections_[connection] = {std::string(), serial, DelayedPost::Clock::now()};
  byAge_[serial] = connection;
  LookAgainForIdle();
  KeepWithinBound();
}

// A burst of connections that send nothing is told once, not once a connection. A sender whose
// notice has not come yet may well have sent its whole text by now: that is taken, not reset,
// and a crowd that is all taken so is no refusal to tell.
void HandOffListener::KeepWithinBound() {
  while (connections_.size() > kMaxHeldHandOffs) {
    const auto [serial, oldest] = *byAge_.begin();
    if (!ReadLast(oldest, serial)) continue;
    Refuse(oldest);
    if (!crowded_) ToLog(kLogChannel, kCrowdedMessage);
    crowded_ = true;
  }
}

// One look is due at a time, at the moment the oldest held connection reaches the bound.
void HandOffListener::LookAgainForIdle() {
  if (idleLookDue_ || byAge_.empty() || closed_) return;
  const auto due = connections_.at(byAge_.begin()->second).since + idleBound_;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - DelayedPost::Clock::now());
  idleLookDue_ = true;
  delayed_.PostAfter(wait, lifetime_.Guard([this] { CloseIdle(); }));
}

void HandOffListener::CloseIdle() {
  idleLookDue_ = false;
  const auto now = DelayedPost::Clock::now();
  try {
    while (!byAge_.empty()) {
      const auto [serial, oldest] = *byAge_.begin();
      if (now < connections_.at(oldest).since + idleBound_) break;
      if (!ReadLast(oldest, serial)) continue;
      Refuse(oldest);
      ToLog(kLogChannel, kIdleMessage);
    }
  } catch (...) {
    LookAgainForIdle();
    throw;
  }
  LookAgainForIdle();
}

// What the receiver does may run the event loop, and the system may give a closed connection's
// number to a new one meanwhile: only the serial tells that it is still the same connection.
bool HandOffListener::ReadLast(int connection, std::uint64_t serial) {
  ConnectionReady(connection);
  const auto found = byAge_.find(serial);
  return found != byAge_.end() && found->second == connection;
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
  Forget(connection);
  TakeAndAnswer(connection, text);
}

// The sender hears that its text was taken only once its job is listed. A failure to list it is
// answered with the reason, which names the job, and then raised for the exception box; an error
// of another kind, which has no text for the sender, closes the connection without an answer.
void HandOffListener::TakeAndAnswer(int connection, const std::string& text) {
  try {
    TakeText(text);
  } catch (const Exception& error) {
    const std::string reason = NamingTheJob(error.Message(), text);
    Answer(connection, Refusal(reason));
    if (reason == error.Message()) throw;
    throw Exception(reason);
  } catch (...) {
    sockets_.Close(connection);
    throw;
  }
  Answer(connection, kHandOffTaken);
}

// An empty text names no job: there is nothing to list, and nothing is refused.
void HandOffListener::TakeText(const std::string& text) {
  if (text.empty()) return;
  receiver_.TextHandedOver(text);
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
  Forget(connection);
  sockets_.Close(connection);
}

void HandOffListener::Refuse(int connection) {
  Forget(connection);
  sockets_.Reset(connection);
}

// Once the crowd has thinned to half the bound, the next crowd is told again.
void HandOffListener::Forget(int connection) {
  const auto found = connections_.find(connection);
  if (found == connections_.end()) return;
  byAge_.erase(found->second.serial);
  connections_.erase(found);
  if (connections_.size() <= kMaxHeldHandOffs / 2) crowded_ = false;
}

}  // namespace quillaven
