// The hand-off sockets of the Linux program under the core's listener, over real loopback
// connections, with the descriptors watched as the front end's socket notifiers watch them: texts
// taken whole and answered, a refusal's answer, the bounds on a text and on its time, senders gone
// or of another user reset unread, every descriptor watched until it is closed, and a port taken.
#include "platform/posix/hand_off_sockets_posix.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_front_end.h"
#include "fake_spooler.h"
#include "intake/hand_off_listener.h"
#include "interfaces/exception.h"
#include "interfaces/hand_off_channel.h"
#include "log_registry.h"
#include "platform/posix/hand_off_client_posix.h"
#include "text_receiver.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;

// How long a test serves the sockets for what it waits for: well within the test's timeout.
inline constexpr auto kServeBound = 10s;

// Watches the descriptors with poll, as the front end's socket notifiers do from its event loop,
// and keeps what the listener raises, as the front end's exception box would show it.
class PollingWatcher : public PosixHandOffSockets::Watcher {
 public:
  void Watch(int descriptor) override {
    if (first_ < 0) first_ = descriptor;
    active_[descriptor] = true;
  }
  void Quiet(int descriptor) override {
    if (active_.count(descriptor) != 0) active_[descriptor] = false;
  }
  void Unwatch(int descriptor) override {
    active_.erase(descriptor);
    unwatched_.push_back(descriptor);
  }

  // Tells sockets of each watched descriptor that can be read, and runs what loop was posted,
  // until done() holds; false when it did not within kServeBound.
  bool ServeUntil(PosixHandOffSockets& sockets, testing::ManualEventLoop& loop,
                  const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kServeBound;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      while (loop.RunOne()) {
      }
      std::vector<pollfd> watched;
      for (const auto& [descriptor, active] : active_)
        if (active) watched.push_back({descriptor, POLLIN, 0});
      if (poll(watched.data(), watched.size(), 20) <= 0) continue;
      for (const pollfd& ready : watched) {
        const auto still = active_.find(ready.fd);
        if (ready.revents == 0 || still == active_.end() || !still->second) continue;
        try {
          sockets.Notice(ready.fd);
        } catch (...) {
          raised_.push_back(std::current_exception());
        }
      }
    }
    return true;
  }

  // The port of the listening socket, the first descriptor watched.
  std::uint16_t Port() const {
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    getsockname(first_, reinterpret_cast<sockaddr*>(&bound), &size);
    return ntohs(bound.sin_port);
  }
  int Listening() const { return first_; }
  // Whether descriptor is watched now, quiet or not.
  bool Watched(int descriptor) const { return active_.count(descriptor) != 0; }
  std::size_t WatchedCount() const { return active_.size(); }
  const std::vector<int>& Unwatched() const { return unwatched_; }
  std::vector<std::exception_ptr>& Raised() { return raised_; }

 private:
  int first_ = -1;
  std::map<int, bool> active_;  // each watched descriptor, and whether its notices are heard
  std::vector<int> unwatched_;
  std::vector<std::exception_ptr> raised_;
};

// What the receiver does with each text handed over.
using TakeText = std::function<void(const std::string& text)>;

// The core's listener over the sockets, on an ephemeral port, as the Qt front end has it.
struct Listening {
  Listening(PollingWatcher& watcher, testing::ManualEventLoop& loop, TakeText take,
            std::chrono::milliseconds idleBound)
      : receiver(std::move(take)),
        sockets(watcher, kHandOffAddress, 0),
        listener(sockets, loop, receiver, idleBound) {
    sockets.Serve(listener);
  }
  testing::TextReceiver receiver;
  PosixHandOffSockets sockets;
  HandOffListener listener;
};

// What a sender learnt: the answer, or the failure of the client that read it.
struct Outcome {
  std::string answer;
  std::string failure;
};

// A loopback connection of this process's own to port, the bare socket, whose reads give up
// (EAGAIN) after kServeBound.
int Connect(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const timeval bound{std::chrono::seconds(kServeBound).count(), 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, kHandOffAddress, &address.sin_addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads fd until the listener closes it; the errno of a failed read (a reset, or EAGAIN when
// nothing came within the bound), 0 after a close.
int ReadUntilClosed(int fd, std::string& read) {
  char block[4096];
  for (;;) {
    const ssize_t got = recv(fd, block, sizeof block, 0);
    if (got > 0) {
      read.append(block, static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

class PosixHandOffSocketsTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }

  void Listen(TakeText onClientRead = {}, std::chrono::milliseconds idleBound = kHandOffIdleBound) {
    if (!onClientRead) onClientRead = [this](const std::string& text) { taken_.push_back(text); };
    listening_ = std::make_unique<Listening>(watcher_, loop_, std::move(onClientRead), idleBound);
  }
  bool ServeUntil(const std::function<bool()>& done) {
    return watcher_.ServeUntil(listening_->sockets, loop_, done);
  }
  // Sends text as a forwarding start does, serving the sockets until the sender has its answer.
  Outcome Forward(const std::string& text) {
    const std::uint16_t port = watcher_.Port();
    auto sent = std::async(std::launch::async, [port, text] {
      Outcome outcome;
      try {
        PosixHandOffClient client;
        client.Connect(kHandOffAddress, port);
        client.Send(text);
        outcome.answer = client.ReadAnswer(kMaxHandOffAnswer);
      } catch (const std::exception& error) {
        outcome.failure = error.what();
      }
      return outcome;
    });
    const bool answered =
        ServeUntil([&] { return sent.wait_for(0s) == std::future_status::ready; });
    EXPECT_TRUE(answered) << "the sender of " << text.substr(0, 40) << " got no answer";
    return answered ? sent.get() : Outcome{"", "no answer"};
  }
  bool Logged(const std::string& line) const {
    for (const auto& logged : transcript_)
      if (logged == "LOG " + line) return true;
    return false;
  }

  testing::Transcript transcript_;
  testing::TranscriptLog log_{transcript_};
  testing::ManualEventLoop loop_;
  PollingWatcher watcher_;
  std::vector<std::string> taken_;
  std::unique_ptr<Listening> listening_;  // last: it goes before what it uses
};

TEST_F(PosixHandOffSocketsTest, TextsOfThisUserAreTakenByteForByteAndAnsweredTaken) {
  Listen();
  const std::string texts[] = {
      "/srv/labels/a.prn.job", " \"/srv/a b.job\"  ", "/srv/two\nlines.job",
      "/" + std::string(kMaxHandOffText - 5, 'x') + ".job",  // the longest text taken
  };
  for (const auto& text : texts) {
    const Outcome outcome = Forward(text);
    EXPECT_EQ(outcome.answer, kHandOffTaken) << outcome.failure;
    ASSERT_FALSE(taken_.empty()) << text.substr(0, 40);
    EXPECT_EQ(taken_.back(), text);
  }
  EXPECT_EQ(taken_.size(), std::size(texts));
  EXPECT_TRUE(watcher_.Raised().empty());
}

// What the listing raises reaches the sender as its reason, and the program's box as well.
TEST_F(PosixHandOffSocketsTest, AJobThatCannotBeListedIsAnsweredWithTheReason) {
  Listen([](const std::string& text) { throw EFOpenError(text); });
  const Outcome outcome = Forward("/srv/missing.job");
  EXPECT_EQ(outcome.answer, std::string(kHandOffRefused) + "Cannot open file /srv/missing.job\n")
      << outcome.failure;
  ASSERT_EQ(watcher_.Raised().size(), 1u);
  try {
    std::rethrow_exception(watcher_.Raised().front());
  } catch (const EFOpenError& error) {
    EXPECT_STREQ(error.what(), "Cannot open file /srv/missing.job");
  }
}

// A text one past the bound, a sender that never ends its text: each connection is reset, so the
// sender learns nothing was taken, and the run log says why.
TEST_F(PosixHandOffSocketsTest, TextsBeyondTheBoundsAreResetAndLogged) {
  Listen({}, 200ms);
  const Outcome tooLong = Forward("/" + std::string(kMaxHandOffText, 'x'));
  EXPECT_EQ(tooLong.answer, "");
  EXPECT_NE(tooLong.failure.find("Connection reset by peer"), std::string::npos) << tooLong.failure;
  EXPECT_TRUE(Logged("Hand-off refused: text longer than 4096 bytes"));

  const int silent = Connect(watcher_.Port());
  ASSERT_GE(silent, 0);
  ASSERT_TRUE(ServeUntil([&] {
    return Logged(
        "Hand-off refused: sender did not end its text within 5 seconds, connection "
        "closed");
  })) << "the silent sender was never closed";
  std::string read;
  EXPECT_EQ(ReadUntilClosed(silent, read), ECONNRESET);
  EXPECT_EQ(read, "");
  close(silent);
  EXPECT_TRUE(taken_.empty());
}

// Its text waits whole in the queue, but whose it was can no longer be asked.
TEST_F(PosixHandOffSocketsTest, ASenderGoneBeforeItCouldBeNamedIsRefused) {
  Listen();
  const int gone = Connect(watcher_.Port());
  ASSERT_GE(gone, 0);
  ASSERT_EQ(send(gone, "/srv/a.job", 10, 0), 10);
  close(gone);
  ASSERT_TRUE(ServeUntil([&] {
    return Logged(
        "Hand-off refused: sender gone before it could be identified, connection closed unread");
  })) << "the gone sender's connection was never looked at";
  EXPECT_TRUE(taken_.empty());
}

// Root starts a sender that runs as nobody: the kernel names that user, and its text goes unread.
TEST_F(PosixHandOffSocketsTest, AnotherUsersConnectionIsResetUnread) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to send as another user";
  constexpr uid_t kNobody = 65534;
  Listen();
  const std::uint16_t port = watcher_.Port();
  const pid_t sender = fork();
  ASSERT_GE(sender, 0);
  if (sender == 0) {
    if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(2);
    const int fd = Connect(port);
    if (fd < 0) _exit(3);
    // The reset may come before the sender has ended its text: its send or shutdown fails then.
    if (send(fd, "/srv/theirs.job", 15, MSG_NOSIGNAL) != 15 || shutdown(fd, SHUT_WR) != 0)
      _exit(errno == ECONNRESET || errno == EPIPE || errno == ENOTCONN ? 0 : 4);
    std::string read;
    _exit(ReadUntilClosed(fd, read) == ECONNRESET && read.empty() ? 0 : 1);
  }
  int status = -1;
  EXPECT_TRUE(ServeUntil([&] { return waitpid(sender, &status, WNOHANG) == sender; }))
      << "the other user's sender never ended";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the other user's sender was not reset unread: status " << status;
  EXPECT_TRUE(Logged("Hand-off refused: connection of user 65534 closed unread"));
  EXPECT_TRUE(taken_.empty());
}

// Every connection is watched from its taking until it is closed; once its sender has closed it
// is quiet while its text is taken. Closing the listener resets what is still open.
TEST_F(PosixHandOffSocketsTest, EachDescriptorIsWatchedUntilItIsClosedAndCloseResetsTheOpenOnes) {
  Listen();
  ASSERT_TRUE(watcher_.Watched(watcher_.Listening()));
  EXPECT_EQ(Forward("/srv/a.job").answer, kHandOffTaken);
  EXPECT_EQ(watcher_.WatchedCount(), 1u) << "the answered connection is watched no more";
  ASSERT_EQ(watcher_.Unwatched().size(), 1u);

  const int open = Connect(watcher_.Port());
  ASSERT_GE(open, 0);
  ASSERT_TRUE(ServeUntil([&] { return watcher_.WatchedCount() == 2; }))
      << "the open connection was never taken";
  listening_->listener.Close();
  EXPECT_EQ(watcher_.WatchedCount(), 0u) << "the listener and the open connection";
  std::string read;
  EXPECT_EQ(ReadUntilClosed(open, read), ECONNRESET);
  close(open);
  EXPECT_LT(Connect(watcher_.Port()), 0) << "nothing listens any more";
}

TEST_F(PosixHandOffSocketsTest, APortTakenIsTheBindError) {
  Listen();
  PollingWatcher other;
  try {
    PosixHandOffSockets second(other, kHandOffAddress, watcher_.Port());
    FAIL() << "a second listener opened on a port taken";
  } catch (const ESocketError& error) {
    EXPECT_STREQ(error.what(), "Windows socket error: Address already in use (98), on API 'bind'");
  }
}

}  // namespace
}  // namespace quillaven
