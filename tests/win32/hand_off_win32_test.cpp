// The hand-off channel over Wine's real Winsock, the core's listener served by the Win32 sockets:
// texts from other processes and from the program itself, the same-user pass on both ends, the
// bound on a text, and the socket layer's failures.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "fake_front_end.h"
#include "intake/forward.h"
#include "intake/hand_off_listener.h"
#include "interfaces/exception.h"
#include "log_registry.h"
#include "logs/strings_log.h"
#include "platform/win32/hand_off_client_win32.h"
#include "platform/win32/hand_off_sockets_win32.h"
#include "platform/win32/instance_guard_win32.h"
#include "platform/win32/winsock_session.h"
#include "text_receiver.h"
#include "win32_test_support.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::Hex;
using testing::PumpMessagesUntil;
using testing::StartHelper;

inline constexpr std::uint16_t kOtherPort = 37052;

// The core's listener over the Win32 sockets, as the program has it.
struct Listening {
  Listening(std::function<void(const std::string& text)> take,
            Win32HandOffSockets::Failure onFailure, std::uint16_t port,
            std::chrono::milliseconds idleBound)
      : receiver(std::move(take)),
        sockets(std::move(onFailure), kHandOffAddress, port),
        listener(sockets, loop, receiver, idleBound) {
    sockets.Serve(listener);
  }
  testing::TextReceiver receiver;
  testing::ManualEventLoop loop;  // the idle bound's looks wait here until a test runs them
  Win32HandOffSockets sockets;
  HandOffListener listener;
};

// A listener on this thread that keeps what it receives and what goes wrong, with the run log's
// lines.
class HandOffTest : public testing::LogRegistryTest {
 protected:
  void SetUp() override { SetLog(&log_); }

  std::unique_ptr<Listening> Listen(std::uint16_t port = kHandOffPort,
                                    std::chrono::milliseconds idleBound = kHandOffIdleBound) {
    return std::make_unique<Listening>(
        [this](const std::string& text) { received_.push_back(text); },
        [this](std::exception_ptr error) { failures_.push_back(error); }, port, idleBound);
  }
  bool Has(const std::string& line) const {
    for (std::size_t i = 0; i < lines_.Count(); ++i)
      if (lines_[i] == line) return true;
    return false;
  }

  std::vector<std::string> received_;
  std::vector<std::exception_ptr> failures_;
  StringList lines_;
  TStringsLog log_{{kLogChannel}, lines_};
};

// A forwarding helper's status once it has ended, pumping this thread's messages meanwhile.
int Finished(ChildProcess& sender) {
  int status = -1;
  PumpMessagesUntil([&] { return (status = sender.Wait(0ms)) != -1; });
  return status;
}

TEST_F(HandOffTest, TextsFromAnotherProcessArriveByteForByte) {
  const auto listener = Listen();
  const std::string texts[] = {
      "C:\\My Jobs\\a.job",
      "\"C:\\Quoted Path\\b.job\"",
      "C:\\jobs\\trailing.job   ",
      std::string("C:\\\xE9t\xE9\\\x80\xFF.job"),
      "C:\\" + std::string(kMaxHandOffText - 7, 'x') + ".job",  // the longest text taken
  };
  for (const auto& text : texts) {
    ChildProcess sender = StartHelper("send", {Hex(text)});
    ASSERT_TRUE(sender.Started());
    ASSERT_EQ(Finished(sender), 0) << "the sender failed or never ended: " << text.substr(0, 40);
    ASSERT_FALSE(received_.empty());
    EXPECT_EQ(received_.back(), text);
  }
  EXPECT_EQ(received_.size(), std::size(texts));
  EXPECT_TRUE(failures_.empty());
}

TEST_F(HandOffTest, AnEmptyTextIsAConnectionWithoutDataAndAddsNothing) {
  const auto listener = Listen();
  ChildProcess sender = StartHelper("send", {""});
  EXPECT_EQ(Finished(sender), 0);
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(failures_.empty());
}

// The program itself, started a second time while this process holds the instance mutex.
TEST_F(HandOffTest, ASecondStartOfTheProgramForwardsItsCommandLineTextUnchanged) {
  Win32InstanceGuard running;
  ASSERT_TRUE(running.TryTake());
  const auto listener = Listen();
  const struct {
    std::string commandLine;
    std::string text;
  } cases[] = {
      {"quillaven.exe C:\\My Jobs\\a.job", "C:\\My Jobs\\a.job"},
      {"\"C:\\Program Files\\quillaven.exe\"  \"C:\\x y\\b.job\"", "\"C:\\x y\\b.job\""},
      {"quillaven.exe\tC:\\jobs\\c.job  ", "C:\\jobs\\c.job  "},
  };
  for (const auto& c : cases) {
    ChildProcess program(testing::ProgramPath(), c.commandLine);
    ASSERT_TRUE(program.Started()) << "cannot start " << testing::ProgramPath();
    ASSERT_EQ(Finished(program), 0) << c.commandLine;
    ASSERT_FALSE(received_.empty()) << c.commandLine;
    EXPECT_EQ(received_.back(), c.text);
  }
}

TEST_F(HandOffTest, ASecondStartWithNothingListeningEndsWithStatus1) {
  Win32InstanceGuard running;
  ASSERT_TRUE(running.TryTake());
  ChildProcess program(testing::ProgramPath(), "quillaven.exe C:\\jobs\\a.job");
  EXPECT_EQ(program.Wait(), 1);
}

// A sender without a pass may be of this user, speaking plain TCP, or of another: either way it did
// not prove who it runs as.
TEST_F(HandOffTest, AConnectionWithoutAPassIsClosedUnreadAndLoggedAsUnproven) {
  const auto listener = Listen();
  auto reply = std::async(std::launch::async, [] {
    WinsockSession winsock;
    const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kHandOffPort);
    inet_pton(AF_INET, kHandOffAddress, &address.sin_addr);
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return std::string("no connection");
    send(connection, "C:\\stolen.job", 13, 0);
    shutdown(connection, SD_SEND);
    const DWORD timeout = 20000;
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
    char byte;
    const int got = recv(connection, &byte, 1, 0);
    closesocket(connection);
    return std::string(got == 0                                        ? "closed"
                       : got < 0 && WSAGetLastError() == WSAECONNRESET ? "reset"
                                                                       : "other");
  });
  ASSERT_TRUE(PumpMessagesUntil([&] { return reply.wait_for(0ms) == std::future_status::ready; }))
      << "the connection without a pass was never closed";
  const std::string outcome = reply.get();
  EXPECT_TRUE(outcome == "closed" || outcome == "reset") << outcome;
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(
      Has("Hand-off refused: sender did not prove it runs as this user, connection closed unread"));
}

// A listener of another user cannot signal the pass: plain Winsock that never does stands in.
TEST_F(HandOffTest, ASenderWritesNothingToAListenerThatGrantsNoPass) {
  WinsockSession winsock;
  const SOCKET foreign = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kOtherPort);
  inet_pton(AF_INET, kHandOffAddress, &address.sin_addr);
  ASSERT_EQ(bind(foreign, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(foreign, 5), 0);

  Win32HandOffClient client(1s);
  try {
    client.Connect(kHandOffAddress, kOtherPort);
    FAIL() << "connected to a listener that granted no pass";
  } catch (const ESocketError& error) {
    EXPECT_NE(error.Message().find("(10013), on API 'connect'"), std::string::npos)
        << error.Message();
  }
  const SOCKET accepted = accept(foreign, nullptr, nullptr);
  ASSERT_NE(accepted, INVALID_SOCKET);
  char byte;
  EXPECT_EQ(recv(accepted, &byte, 1, 0), 0) << "the sender wrote to a foreign listener";
  closesocket(accepted);
  closesocket(foreign);
}

// The forwarding start refuses such a text itself; a sender with a pass that writes it all the
// same meets the core's refusal, with the line the Linux program writes. However the connection
// then ends (a reset, or an orderly close where the reset is not kept), the sender never hears
// that its text was taken.
TEST_F(HandOffTest, ATextLongerThanTheBoundIsRefusedAndTheListenerGoesOn) {
  const auto listener = Listen();
  const auto forward = [](std::string text, bool past) {
    return std::async(std::launch::async, [text, past] {
      Win32HandOffClient client;
      try {
        if (past) {
          client.Connect(kHandOffAddress, kHandOffPort);
          client.Send(text);
          const std::string answer = client.ReadAnswer(kMaxHandOffAnswer);
          if (answer != kHandOffTaken) return "answered: " + answer;
        } else {
          ForwardToRunningInstance(client, text);
        }
        return std::string("sent");
      } catch (const ESocketError& error) {
        return error.Message();
      }
    });
  };
  const auto finished = [](std::future<std::string>& sender) {
    return PumpMessagesUntil([&] { return sender.wait_for(0ms) == std::future_status::ready; });
  };
  auto overlong = forward(std::string(kMaxHandOffText + 1, 'x'), false);
  ASSERT_TRUE(finished(overlong)) << "the over-long sender never ended";
  EXPECT_NE(overlong.get(), "sent") << "the sender refuses a text over the bound itself";
  auto past = forward(std::string(kMaxHandOffText + 1, 'x'), true);
  ASSERT_TRUE(finished(past)) << "the sender past the bound never ended";
  EXPECT_NE(past.get(), "sent") << "the listener resets a connection past the bound";
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(Has("Hand-off refused: text longer than 4096 bytes"));

  const std::string longest(kMaxHandOffText, 'y');
  auto next = forward(longest, false);
  ASSERT_TRUE(finished(next)) << "the next sender never ended";
  EXPECT_EQ(next.get(), "sent");
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0], longest);
}

// A sender with a pass that writes part of a text and stalls is reset once the time bound has
// passed, with the line the Linux program writes; what it writes after that is never taken.
TEST_F(HandOffTest, ASenderThatStallsIsResetAfterTheTimeBound) {
  const auto listener = Listen(kHandOffPort, 300ms);
  std::atomic<bool> resetSeen{false};
  auto stalled = std::async(std::launch::async, [&resetSeen] {
    Win32HandOffClient client;
    try {
      client.Connect(kHandOffAddress, kHandOffPort);
      client.Send("C:\\half");
      testing::WaitUntil([&] { return resetSeen.load(); });
      client.ReadAnswer(kMaxHandOffAnswer);
    } catch (const ESocketError&) {
      // a failed send is what a reset connection should give
    }
  });
  const char* const idle =
      "Hand-off refused: sender did not end its text within 5 seconds, connection closed";
  ASSERT_TRUE(PumpMessagesUntil([&] {
    listener->loop.RunOne();
    return Has(idle);
  })) << "the stalled sender was never reset";
  resetSeen = true;
  ASSERT_TRUE(PumpMessagesUntil([&] { return stalled.wait_for(0ms) == std::future_status::ready; }))
      << "the stalled sender never ended";
  stalled.get();
  EXPECT_TRUE(received_.empty());
  EXPECT_TRUE(failures_.empty());
}

// A text whose job cannot be listed is answered with the reason, which names the job, and the
// same text reaches the exception box; the sender fails with it, and the listener goes on.
TEST_F(HandOffTest, ATextWhoseJobIsNotListedFailsItsSenderWithTheReasonNamingTheJob) {
  bool full = true;
  Listening listening(
      [&](const std::string& text) {
        if (full) throw EInOutError(112, "There is not enough space on the disk.");
        received_.push_back(text);
      },
      [this](std::exception_ptr error) { failures_.push_back(error); }, kHandOffPort,
      kHandOffIdleBound);
  const auto forward = [](std::string text) {
    return std::async(std::launch::async, [text] {
      Win32HandOffClient client;
      try {
        ForwardToRunningInstance(client, text);
        return std::string("sent");
      } catch (const ESocketError& error) {
        return error.Message();
      }
    });
  };
  const std::string reason =
      "Cannot list the job C:\\jobs\\a.job: There is not enough space on the disk.";
  auto refused = forward("C:\\jobs\\a.job");
  ASSERT_TRUE(PumpMessagesUntil([&] { return refused.wait_for(0ms) == std::future_status::ready; }))
      << "the sender of a job not listed never ended";
  EXPECT_EQ(refused.get(), reason);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(ExceptionMessage(failures_[0]), reason);

  full = false;
  auto next = forward("C:\\jobs\\b.job");
  ASSERT_TRUE(PumpMessagesUntil([&] { return next.wait_for(0ms) == std::future_status::ready; }))
      << "the next sender never ended";
  EXPECT_EQ(next.get(), "sent");
  EXPECT_EQ(received_, std::vector<std::string>{"C:\\jobs\\b.job"});
}

TEST_F(HandOffTest, ConnectingWhereNothingListensFailsWithTheSocketText) {
  Win32HandOffClient client;
  try {
    client.Connect(kHandOffAddress, kOtherPort);
    FAIL() << "connected where nothing listens";
  } catch (const ESocketError& error) {
    EXPECT_EQ(error.Message().rfind("Windows socket error: ", 0), 0u) << error.Message();
    EXPECT_NE(error.Message().find("(10061), on API 'connect'"), std::string::npos)
        << error.Message();
  }
}

TEST_F(HandOffTest, APortAlreadyTakenFailsTheListenerWithTheBindText) {
  const auto first = Listen();
  try {
    Listen();
    FAIL() << "a second listener opened the same port";
  } catch (const ESocketError& error) {
    EXPECT_NE(error.Message().find("(10048), on API 'bind'"), std::string::npos) << error.Message();
  }
}

}  // namespace
}  // namespace quillaven
