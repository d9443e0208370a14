// The hand-off listener's handling over a scripted set of sockets: the sender check, gathering
// within the bound, senders gone before they could be named, the bounds on held connections and
// their time, errors, and closing.
#include "intake/hand_off_listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fake_front_end.h"
#include "fake_spooler.h"
#include "interfaces/exception.h"
#include "interfaces/hand_off_channel.h"
#include "log_registry.h"
#include "text_receiver.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;

inline constexpr char kCrowdedLine[] =
    "LOG Hand-off refused: more than 128 connections open at once, the oldest closed unread";
inline constexpr char kIdleLine[] =
    "LOG Hand-off refused: sender did not end its text within 5 seconds, connection closed";

// Connections waiting to be taken, each with its sender and the pieces that arrive on it.
class ScriptedSockets : public HandOffSockets {
 public:
  struct Script {
    Sender sender = Sender::kThisUser;
    std::deque<std::string> pieces;  // one a notice; the sender closes after the last
    int error = 0;
    bool closes = true;   // false: after its pieces the sender holds the connection open
    bool notices = true;  // false: its pieces wait, but no notice of them comes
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
    auto& script = scripts[connection];
    if (!script.pieces.empty()) {
      text += script.pieces.front();
      script.pieces.pop_front();
    }
    if (text.size() > limit) return Read::kTooLong;
    return script.pieces.empty() && script.closes ? Read::kClosed : Read::kWaiting;
  }
  void Answer(int connection, const std::string& answer) override {
    journal.push_back("answer " + std::to_string(connection) + " " + answer);
  }
  void Close(int connection) override { journal.push_back("close " + std::to_string(connection)); }
  void Reset(int connection) override { journal.push_back("reset " + std::to_string(connection)); }
  void CloseListener() override { listenerClosed = true; }

  // A connection waiting to be taken; number reuses the number of one already closed.
  int Add(Script script, int number = -1) {
    const int connection = number >= 0 ? number : 10 + static_cast<int>(scripts.size());
    scripts[connection] = std::move(script);
    waiting.push_back(connection);
    return connection;
  }
  // How often the journal holds entry.
  std::size_t Count(const std::string& entry) const {
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), entry));
  }

  std::map<int, Script> scripts;
  std::deque<int> waiting;
  std::vector<std::string> journal;
  bool listenerClosed = false;
};

std::string Reset(int connection) { return "reset " + std::to_string(connection); }
std::string Closed(int connection) { return "close " + std::to_string(connection); }
std::string Taken(int connection) { return "answer " + std::to_string(connection) + " taken\n"; }

class HandOffListenerTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }
  // Every notice of every connection taken, until each has closed.
  void Serve(HandOffListener& listener) {
    listener.ConnectionsWaiting();
    for (auto& [connection, script] : sockets_.scripts)
      for (std::size_t i = 0, n = script.notices ? script.pieces.size() : 0; i < n; ++i)
        listener.ConnectionReady(connection);
  }
  void Serve() { Serve(listener_); }

  testing::Transcript transcript_;
  testing::TranscriptLog log_{transcript_};
  testing::ManualEventLoop loop_;
  ScriptedSockets sockets_;
  std::vector<std::string> taken_;
  testing::TextReceiver taker_{[this](const std::string& text) { taken_.push_back(text); }};
  HandOffListener listener_{sockets_, loop_, taker_};
};

// A sender that did not prove it runs as this user may well be this user's (Windows names no
// owner of a connection): it is refused all the same, and the line says what happened. A refused
// connection is reset, so a sender waiting for the close learns that nothing was taken.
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
                Reset(other), Reset(unproven), "answer " + std::to_string(pieces) + " taken\n",
                Closed(pieces), "answer " + std::to_string(empty) + " taken\n", Closed(empty)}));
}

TEST_F(HandOffListenerTest, ATextOverTheBoundIsRefusedWithItsOwnLineAndItsConnectionReset) {
  const int connection = sockets_.Add(
      {HandOffSockets::Sender::kThisUser, {std::string(kMaxHandOffText, 'a'), "b", "never read"}});
  listener_.ConnectionsWaiting();
  listener_.ConnectionReady(connection);
  listener_.ConnectionReady(connection);
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(transcript_, testing::Transcript{"LOG Hand-off refused: text longer than 4096 bytes"});
  EXPECT_EQ(sockets_.journal, std::vector<std::string>{Reset(connection)});
  listener_.ConnectionReady(connection);  // a late notice of the gone connection changes nothing
  EXPECT_EQ(sockets_.journal.size(), 1u);
}

// A sender that wrote and closed before it was taken cannot be named, and so may have been any
// user's: whatever it names, and whoever owns that, it is never taken.
TEST_F(HandOffListenerTest, ASenderGoneBeforeItCouldBeNamedIsRefusedWhateverItSent) {
  const std::vector<std::string> texts = {"/home/me/a.prn.job", "/root/secret/b.prn.job", "x"};
  for (const auto& text : texts) {
    const int connection = sockets_.Add({HandOffSockets::Sender::kGone, {text}});
    Serve();
    EXPECT_EQ(sockets_.journal.back(), Reset(connection)) << text;
  }
  EXPECT_TRUE(taken_.empty());
  EXPECT_EQ(transcript_, testing::Transcript(texts.size(),
                                             "LOG Hand-off refused: sender gone before it could "
                                             "be identified, connection closed unread"));
  const int after = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/a.job"}});
  Serve();
  EXPECT_EQ(taken_, std::vector<std::string>{"/a.job"}) << "the listener goes on";
  EXPECT_EQ(sockets_.journal.back(), Closed(after));
}

// Senders that never finish their text are closed once it is plain that they will not: a
// forwarding start sends at once, so the bound is far above its need, yet far below its wait.
TEST_F(HandOffListenerTest, AConnectionThatDoesNotEndItsTextInTimeIsResetWithALine) {
  constexpr auto kBound = 300ms;
  HandOffListener listener(sockets_, loop_, taker_, kBound);
  const auto start = DelayedPost::Clock::now();
  const int silent = sockets_.Add({HandOffSockets::Sender::kThisUser, {}, 0, false});
  const int partial = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/half"}, 0, false});
  const int whole = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/whole.job"}});
  // Whole, but its notice is late: it is read before the connection would be closed.
  const int unnoticed =
      sockets_.Add({HandOffSockets::Sender::kThisUser, {"/unnoticed.job"}, 0, true, false});
  Serve(listener);
  EXPECT_EQ(taken_, std::vector<std::string>{"/whole.job"});
  EXPECT_EQ(sockets_.journal, (std::vector<std::string>{Taken(whole), Closed(whole)}));
  ASSERT_TRUE(loop_.RunUntil([&] { return sockets_.journal.size() >= 6; }, 10s))
      << "the silent and the partial sender were never closed: "
      << ::testing::PrintToString(sockets_.journal);
  EXPECT_GE(DelayedPost::Clock::now() - start, kBound) << "closed before their time";
  EXPECT_EQ(sockets_.journal,
            (std::vector<std::string>{Taken(whole), Closed(whole), Reset(silent), Reset(partial),
                                      Taken(unnoticed), Closed(unnoticed)}));
  EXPECT_EQ(taken_, (std::vector<std::string>{"/whole.job", "/unnoticed.job"}));
  // A later connection, on a number the system reused, has the whole time from its own start.
  const auto later = DelayedPost::Clock::now();
  const int reused = sockets_.Add({HandOffSockets::Sender::kThisUser, {}, 0, false}, whole);
  Serve(listener);
  ASSERT_TRUE(loop_.RunUntil([&] { return sockets_.journal.size() == 7; }, 10s))
      << "the later connection was never closed";
  EXPECT_GE(DelayedPost::Clock::now() - later, kBound) << "closed before its time";
  EXPECT_EQ(sockets_.journal.back(), Reset(reused));
  EXPECT_EQ(transcript_, testing::Transcript(3, kIdleLine));
  EXPECT_EQ(taken_.size(), 2u) << "nothing of a closed sender is taken";
  listener.ConnectionReady(partial);  // a late notice changes nothing
  EXPECT_EQ(sockets_.journal.size(), 7u);
}

// Connections that hold on without sending cannot crowd out a real hand-off: beyond the bound the
// oldest go, told once for the whole crowd; a later crowd is told again once it has thinned.
TEST_F(HandOffListenerTest, BeyondTheBoundTheOldestAreResetToldOnceAndARealHandOffGetsThrough) {
  constexpr std::size_t kCrowd = 3 * kMaxHeldHandOffs;
  // The oldest has sent its whole text, but its notice has not come yet: it is taken, not reset.
  std::vector<int> crowd = {
      sockets_.Add({HandOffSockets::Sender::kThisUser, {"/early.job"}, 0, true, false})};
  for (std::size_t i = 1; i < kCrowd; ++i)
    crowd.push_back(sockets_.Add({HandOffSockets::Sender::kThisUser, {}, 0, false}));
  listener_.ConnectionsWaiting();
  EXPECT_EQ(transcript_, testing::Transcript{kCrowdedLine});
  EXPECT_EQ(taken_, std::vector<std::string>{"/early.job"});
  ASSERT_EQ(sockets_.journal.size(), kCrowd - kMaxHeldHandOffs + 1);
  EXPECT_EQ(sockets_.journal[0], Taken(crowd[0]));
  EXPECT_EQ(sockets_.journal[1], Closed(crowd[0]));
  for (std::size_t i = 1; i + 1 < sockets_.journal.size(); ++i)
    EXPECT_EQ(sockets_.journal[i + 1], Reset(crowd[i])) << "the oldest go first";
  taken_.clear();

  const int real = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/real.prn.job"}});
  listener_.ConnectionsWaiting();
  listener_.ConnectionReady(real);
  EXPECT_EQ(taken_, std::vector<std::string>{"/real.prn.job"});
  EXPECT_EQ(sockets_.journal.back(), Closed(real));
  EXPECT_EQ(sockets_.Count(Reset(crowd[kCrowd - kMaxHeldHandOffs])), 1u)
      << "the oldest still held made room for it";
  EXPECT_EQ(transcript_.size(), 1u) << "one line for the crowd";

  // The crowd ends its texts one by one; once it has thinned to half the bound, the next crowd
  // is told again.
  std::size_t held = kMaxHeldHandOffs - 1;
  for (const int connection : crowd) {
    if (held == kMaxHeldHandOffs / 2) break;
    if (sockets_.Count(Reset(connection)) + sockets_.Count(Closed(connection)) != 0) continue;
    sockets_.scripts[connection].closes = true;
    listener_.ConnectionReady(connection);
    --held;
  }
  EXPECT_EQ(transcript_.size(), 1u);
  for (std::size_t i = held; i <= kMaxHeldHandOffs; ++i)
    sockets_.Add({HandOffSockets::Sender::kThisUser, {}, 0, false});
  listener_.ConnectionsWaiting();
  EXPECT_EQ(transcript_, (testing::Transcript{kCrowdedLine, kCrowdedLine}));
}

// A burst of real hand-offs whose notices come late goes over the bound only on the listener's
// count: every text is whole and taken, none is reset, and no refusal is told.
TEST_F(HandOffListenerTest, ABurstOfWholeTextsBeyondTheBoundIsAllTakenAndNothingIsTold) {
  constexpr std::size_t kBurst = kMaxHeldHandOffs + 72;
  for (std::size_t i = 0; i < kBurst; ++i)
    sockets_.Add(
        {HandOffSockets::Sender::kThisUser, {"/t" + std::to_string(i) + ".job"}, 0, true, false});
  listener_.ConnectionsWaiting();
  EXPECT_EQ(transcript_, testing::Transcript{});
  EXPECT_EQ(taken_.size(), kBurst - kMaxHeldHandOffs) << "the oldest beyond the bound are read";
  EXPECT_EQ(taken_.front(), "/t0.job");
  for (const auto& entry : sockets_.journal) EXPECT_FALSE(entry.starts_with("reset")) << entry;
}

// The sender hears that its text was taken only once the job is listed: while the receiver runs,
// the connection is neither answered nor closed.
TEST_F(HandOffListenerTest, ATextIsAnsweredAsTakenOnlyOnceItsJobIsListed) {
  const int connection = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/srv/a.job"}});
  std::vector<std::string> journalWhileListing;
  testing::TextReceiver receiver(
      [&](const std::string&) { journalWhileListing = sockets_.journal; });
  HandOffListener listener(sockets_, loop_, receiver);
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
    testing::TextReceiver receiver([&](const std::string&) { c.raise(); });
    HandOffListener listener(sockets_, loop_, receiver);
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
  testing::TextReceiver receiver([](const std::string& text) { throw EFOpenError(text); });
  HandOffListener listener(sockets_, loop_, receiver);
  listener.ConnectionsWaiting();
  EXPECT_THROW(listener.ConnectionReady(connection), EFOpenError);
}

// However long the reason, the answer stays within what a sender reads, and ends its line.
TEST_F(HandOffListenerTest, ALongReasonIsCutToTheAnswerBound) {
  const std::string path = "/" + std::string(kMaxHandOffText - 1, 'p');
  const int connection = sockets_.Add({HandOffSockets::Sender::kThisUser, {path}});
  testing::TextReceiver receiver(
      [](const std::string&) { throw Exception(std::string(3 * kMaxHandOffAnswer, 'r')); });
  HandOffListener listener(sockets_, loop_, receiver);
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
  EXPECT_EQ(sockets_.journal, std::vector<std::string>{Closed(connection)});
  EXPECT_TRUE(taken_.empty());
}

TEST_F(HandOffListenerTest, OnceClosedNothingIsTakenAndOpenConnectionsAreReset) {
  const int open = sockets_.Add({HandOffSockets::Sender::kThisUser, {"/a", ".job"}});
  listener_.ConnectionsWaiting();
  listener_.ConnectionReady(open);
  listener_.Close();
  EXPECT_TRUE(sockets_.listenerClosed);
  EXPECT_EQ(sockets_.journal, std::vector<std::string>{Reset(open)});
  sockets_.listenerClosed = false;  // a connection that still waits is never taken
  sockets_.Add({HandOffSockets::Sender::kThisUser, {"/b.job"}});
  Serve();
  EXPECT_TRUE(taken_.empty());
}

}  // namespace
}  // namespace quillaven
