// The hand-off listener's handling over a scripted set of sockets: the sender check, gathering
// within the bound, a sender gone before it was taken, errors, and closing.
#include "intake/hand_off_listener.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_spooler.h"
#include "intake/forward.h"
#include "interfaces/exception.h"
#include "interfaces/hand_off_channel.h"
#include "log_registry.h"
#include "test_folder.h"

namespace quillaven {
namespace {

// Connections waiting to be taken, each with its sender and the pieces that arrive on it.
class ScriptedSockets : public HandOffSockets {
 public:
  struct Script {
    Sender sender = Sender::kThisUser;
    std::deque<std::string> pieces;  // one a notice; the sender closes after the last
    int error = 0;
  };

  int Accept() override {
    if (waiting.empty() || listenerClosed) return -1;
    const int connection = waiting.front();
    waiting.pop_front();
    return connection;
  }
  Sender SenderOf(int connection, std::string& who) override {
    who = "user 1001";
    return scripts[connection].sender;
  }
  int PendingError(int connection) override { return scripts[connection].error; }
  Read ReadWaiting(int connection, std::string& text, std::size_t limit) override {
    auto& pieces = scripts[connection].pieces;
    if (!pieces.empty()) {
      text += pieces.front();
      pieces.pop_front();
    }
    if (text.size() > limit) return Read::kTooLong;
    return pieces.empty() ? Read::kClosed : Read::kWaiting;
  }
  void Answer(int connection, const std::string& answer) override {
    journal.push_back("answer " + std::to_string(connection) + " " + answer);
  }
  void Close(int connection) override { journal.push_back("close " + std::to_string(connection)); }
  void Reset(int connection) override { journal.push_back("reset " + std::to_string(connection)); }
  void CloseListener() override { listenerClosed = true; }
  bool OwnedByThisUser(const std::string& path) override { return owned.count(path) > 0; }

  // A connection waiting to be taken.
  int Add(Script script) {
    const int connection = 10 + static_cast<int>(scripts.size());
    scripts[connection] = std::move(script);
    waiting.push_back(connection);
    return connection;
  }

  std::map<int, Script> scripts;
  std::deque<int> waiting;
  std::set<std::string> owned;
  std::vector<std::string> journal;
  bool listenerClosed = false;
};

class HandOffListenerTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }
  // Every notice of every connection taken, until each has closed.
  void Serve() {
    listener_.ConnectionsWaiting();
    for (auto& [connection, script] : sockets_.scripts)
      for (std::size_t i = 0, n = script.pieces.size(); i < n; ++i)
        listener_.ConnectionReady(connection);
  }

  testing::Transcript transcript_;
  testing::TranscriptLog log_{transcript_};
  ScriptedSockets sockets_;
  std::vector<std::string> taken_;
  HandOffListener listener_{sockets_, [this](const std::string& text) { taken_.push_back(text); }};
};

// A sender that did not prove it runs as this user may well be this user's (Windows names no
// owner of a connection): it is refused all the same, and the line says what happened.
TEST_F(HandOffListenerTest, EachSendersTextIsGatheredWholeAndOtherSendersAreClosedUnread) {
  const int pieces = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/srv/a b", "/x.job "}});
  const int other = sockets_.Add({HandOffSockets::Sender::kOtherUser, {"/srv/theirs.job"}});
  const int unproven = sockets_.Add({HandOffSockets::Sender::kUnproven, {"/srv/mine.job"}});
  const int empty = sockets_.Add({HandOffSockets::Sender::kThisUser, {""}});
  Serve();
  EXPECT_EQ(taken_, std::vector<std::string>{"/srv/a b/x.job "}) << "whole, unchanged, once";
  EXPECT_EQ(transcript_,
            (testing::Transcript{"LOG Hand-off refused: connection of user 1001 closed unread",
                                 "LOG Hand-off refused: sender did not prove it runs as this "
                                 "user, connection closed unread"}));
  EXPECT_EQ(sockets_.journal,
            (std::vector<std::string>{
                "close " + std::to_string(other), "close " + std::to_string(unproven),
                "answer " + std::to_string(pieces) + " taken\n", "close " + std::to_string(pieces),
                "answer " + std::to_string(empty) + " taken\n", "close " + std::to_string(empty)}));
}

TEST_F(HandOffListenerTest, ATextOverTheBoundIsRefusedWithItsOwnLineAndItsConnectionReset) {
  const int connection = sockets_.Add(
      {HandOffSockets::Sender::kThisUser, {std::string(kMaxHandOffText, 'a'), "b", "never read"}});
  listener_.ConnectionsWaiting();
  listener_.ConnectionReady(connection);
  listener_.ConnectionReady(connection);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(transcript_, testing::Transcript{"LOG Hand-off refused: text longer than 4096 bytes"});
  EXPECT_EQ(sockets_.journal, std::vector<std::string>{"reset " + std::to_string(connection)});
  listener_.ConnectionReady(connection);  // a late notice of the gone connection changes nothing
  EXPECT_EQ(sockets_.journal.size(), 1u);
}

// A sender that wrote and closed before it was taken cannot be named: its text counts only when
// the ticket and its data file are this user's, which no other user can make.
TEST_F(HandOffListenerTest, AGoneSendersTextIsTakenOnlyForATicketAndDataFileOfThisUser) {
  testing::TestFolder folder;
  const std::string ticket = folder / "a.prn.job";
  testing::WriteBytes(ticket, "file=" + folder / "a.prn" + "\nprinter=cap\n");
  const struct {
    const char* what;
    std::set<std::string> owned;
    bool taken;
  } cases[] = {
      {"both this user's", {ticket, folder / "a.prn"}, true},
      {"the data file another's", {ticket}, false},
      {"the ticket another's", {folder / "a.prn"}, false},
  };
  for (const auto& c : cases) {
    taken_.clear();
    transcript_.clear();
    sockets_.owned = c.owned;
    sockets_.Add({HandOffSockets::Sender::kGone, {ticket}});
    Serve();
    EXPECT_EQ(taken_.size(), c.taken ? 1u : 0u) << c.what;
    EXPECT_EQ(transcript_.size(), c.taken ? 0u : 1u) << c.what;
  }
  const std::string refusal =
      "Hand-off refused: sender gone, and the ticket or its data file is not this user's: " +
      ticket;
  EXPECT_EQ(transcript_.back(), "LOG " + refusal);
  EXPECT_EQ(sockets_.journal.end()[-2], "answer 12 refused: " + refusal + "\n");
}

// The sender hears that its text was taken only once the job is listed: while onClientRead runs,
// the connection is neither answered nor closed.
TEST_F(HandOffListenerTest, ATextIsAnsweredAsTakenOnlyOnceItsJobIsListed) {
  const int connection = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/srv/a.job"}});
  std::vector<std::string> journalWhileListing;
  HandOffListener listener(sockets_,
                           [&](const std::string&) { journalWhileListing = sockets_.journal; });
  listener.ConnectionsWaiting();
  listener.ConnectionReady(connection);
  EXPECT_TRUE(journalWhileListing.empty()) << journalWhileListing.front();
  EXPECT_EQ(sockets_.journal,
            (std::vector<std::string>{"answer " + std::to_string(connection) + " taken\n",
                                      "close " + std::to_string(connection)}));
}

// A listing that fails is answered with its reason, which names the job, and then raised for the
// exception box with the same text; an error that carries no text closes without an answer.
TEST_F(HandOffListenerTest, AFailedListingIsAnsweredWithItsReasonNamingTheJobAndRaised) {
  const std::string path = "/srv/jobs/a.prn.job";
  const struct {
    const char* what;
    std::function<void()> raise;
    std::string message;  // raised by the listener; empty: not an Exception of ours
    std::string answer;   // empty: none
  } cases[] = {
      {"a full disk", [] { throw EInOutError(28, "No space left on device"); },
       "Cannot list the job " + path + ": No space left on device",
       "refused: Cannot list the job " + path + ": No space left on device\n"},
      {"the ticket unreadable", [&] { throw EFOpenError(path); }, "Cannot open file " + path,
       "refused: Cannot open file " + path + "\n"},
      {"an empty message", [] { throw Exception(""); }, "Cannot list the job " + path,
       "refused: Cannot list the job " + path + "\n"},
      {"the path inside another message", [&] { throw Exception("No room for " + path + " here"); },
       "Cannot list the job " + path + ": No room for " + path + " here",
       "refused: Cannot list the job " + path + ": No room for " + path + " here\n"},
      {"no text at all", [] { throw std::bad_alloc(); }, "", ""},
  };
  for (const auto& c : cases) {
    sockets_.journal.clear();
    const int connection = sockets_.Add({HandOffSockets::Sender::kThisUser, {path}});
    HandOffListener listener(sockets_, [&](const std::string&) { c.raise(); });
    listener.ConnectionsWaiting();
    std::string raised = "<nothing>";
    try {
      listener.ConnectionReady(connection);
    } catch (const Exception& error) {
      raised = error.Message();
    } catch (const std::bad_alloc&) {
      raised = "";
    }
    EXPECT_EQ(raised, c.message) << c.what;
    std::vector<std::string> journal;
    if (!c.answer.empty())
      journal.push_back("answer " + std::to_string(connection) + " " + c.answer);
    journal.push_back("close " + std::to_string(connection));
    EXPECT_EQ(sockets_.journal, journal) << c.what;
  }
}

// The ticket's own error keeps its kind and text: it names the job already.
TEST_F(HandOffListenerTest, AnErrorThatNamesTheTicketIsRaisedAsItCame) {
  const int connection = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/a.job"}});
  HandOffListener listener(sockets_, [](const std::string& text) { throw EFOpenError(text); });
  listener.ConnectionsWaiting();
  EXPECT_THROW(listener.ConnectionReady(connection), EFOpenError);
}

// However long the reason, the answer stays within what a sender reads, and ends its line.
TEST_F(HandOffListenerTest, ALongReasonIsCutToTheAnswerBound) {
  const std::string path = "/" + std::string(kMaxHandOffText - 1, 'p');
  const int connection = sockets_.Add({HandOffSockets::Sender::kThisUser, {path}});
  HandOffListener listener(sockets_, [](const std::string&) {
    throw Exception(std::string(3 * kMaxHandOffAnswer, 'r'));
  });
  listener.ConnectionsWaiting();
  EXPECT_THROW(listener.ConnectionReady(connection), Exception);
  const std::string prefix = "answer " + std::to_string(connection) + " ";
  ASSERT_EQ(sockets_.journal.size(), 2u);
  const std::string answer = sockets_.journal[0].substr(prefix.size());
  EXPECT_EQ(answer.size(), kMaxHandOffAnswer);
  EXPECT_EQ(answer.rfind("refused: Cannot list the job " + path + ": rrr", 0), 0u);
  EXPECT_EQ(answer.back(), '\n');
}

TEST_F(HandOffListenerTest, AConnectionErrorIsRaisedAfterTheConnectionIsClosed) {
  ScriptedSockets::Script script{HandOffSockets::Sender::kThisUser, {"/a.job"}, 104};
  const int connection = sockets_.Add(script);
  listener_.ConnectionsWaiting();
  try {
    listener_.ConnectionReady(connection);
    FAIL() << "no error raised";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Asynchronous socket error 104");
  }
  EXPECT_EQ(sockets_.journal, std::vector<std::string>{"close " + std::to_string(connection)});
  EXPECT_TRUE(taken_.empty());
}

TEST_F(HandOffListenerTest, OnceClosedNothingIsTakenAndOpenConnectionsAreReset) {
  const int open = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/a", ".job"}});
  listener_.ConnectionsWaiting();
  listener_.ConnectionReady(open);
  listener_.Close();
  EXPECT_TRUE(sockets_.listenerClosed);
  EXPECT_EQ(sockets_.journal, std::vector<std::string>{"reset " + std::to_string(open)});
  sockets_.listenerClosed = false;  // a connection that still waits is never taken
  sockets_.Add({HandOffSockets::Sender::kThisUser, {"/b.job"}});
  Serve();
  EXPECT_TRUE(taken_.empty());
}

}  // namespace
}  // namespace quillaven
