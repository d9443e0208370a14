// The Linux instance guard, socket-owner look-up and hand-off client against real sockets, and
// the environment the process holds.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "envsetup/startup_diagnostics.h"
#include "interfaces/exception.h"
#include "interfaces/hand_off_channel.h"
#include "platform/posix/hand_off_client_posix.h"
#include "platform/posix/instance_guard_posix.h"
#include "platform/posix/process_environment_posix.h"
#include "platform/posix/socket_owner.h"
#include "test_folder.h"

namespace quillaven {
namespace {

using testing::TestFolder;

// Points XDG_RUNTIME_DIR at a folder of the test's own, so the lock file cannot meet that of a
// running program.
class RuntimeFolder {
 public:
  RuntimeFolder() {
    const std::string path = folder_.Path();
    // The path goes out without its last character: "/tmp/x/" would be exported as "/tmp/x".
    setenv("XDG_RUNTIME_DIR", path.substr(0, path.size() - 1).c_str(), 1);
  }
  ~RuntimeFolder() { unsetenv("XDG_RUNTIME_DIR"); }
  const TestFolder& Folder() const { return folder_; }

 private:
  TestFolder folder_;
};

TEST(InstanceGuardTest, OnlyOneHolderAtATimeUntilItLetsGo) {
  RuntimeFolder runtime;
  // Both guards live in one process, so they must exclude each other as objects; a classic fcntl
  // lock, owned by the process, would let the second succeed.
  PosixInstanceGuard first, second;
  EXPECT_TRUE(first.TryTake());
  EXPECT_FALSE(second.TryTake());
  first.Release();
  EXPECT_TRUE(second.TryTake());
  EXPECT_EQ(PosixInstanceGuard::LockFilePath(), runtime.Folder() / "QUILLAVEN.lock");
}

TEST(InstanceGuardTest, ALockFileThatIsASymlinkIsNotFollowed) {
  RuntimeFolder runtime;
  // The link dangles: an open that followed it and created the file would leave "elsewhere"
  // behind, which the access check below rules out.
  ASSERT_EQ(symlink((runtime.Folder() / "elsewhere").c_str(),
                    (runtime.Folder() / "QUILLAVEN.lock").c_str()),
            0);
  PosixInstanceGuard guard;
  EXPECT_FALSE(guard.TryTake());
  EXPECT_EQ(access((runtime.Folder() / "elsewhere").c_str(), F_OK), -1);
}

// A listener on an ephemeral loopback port.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 5);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  std::uint16_t Port() const { return port_; }
  // Accepts one connection and resets it unread.
  void ResetOne() {
    const int connection = accept(fd_, nullptr, nullptr);
    const linger abort{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(connection);
  }
  // Accepts one connection, reads it until the peer ends its writing, answers and closes.
  std::string ReadOne(const std::string& answer) {
    const int connection = accept(fd_, nullptr, nullptr);
    std::string text;
    char bytes[4096];
    ssize_t got;
    while ((got = read(connection, bytes, sizeof bytes)) > 0) text.append(bytes, got);
    if (!answer.empty()) write(connection, answer.data(), answer.size());
    close(connection);
    return text;
  }

 private:
  int fd_;
  std::uint16_t port_;
};

TEST(HandOffClientTest, DeliversTheTextToAListenerOfTheSameUser) {
  Listener listener;
  std::string received;
  std::thread reader([&] { received = listener.ReadOne("taken\n"); });
  PosixHandOffClient client;
  client.Connect("127.0.0.1", listener.Port());
  client.Send(" \"a b.job\"  ");
  EXPECT_EQ(client.ReadAnswer(kMaxHandOffAnswer), "taken\n");
  reader.join();
  EXPECT_EQ(received, " \"a b.job\"  ");
}

// What the listener writes back is read until its close, at most the limit; a close without a
// word is an empty answer, which the forwarding start does not take for a delivery.
TEST(HandOffClientTest, TheAnswerIsReadUntilTheListenerClosesWithinTheLimit) {
  const struct {
    std::string written;
    std::size_t limit;
    std::string read;
  } cases[] = {
      {"", 64, ""},
      {"refused: Cannot open file /a.job\n", 64, "refused: Cannot open file /a.job\n"},
      {std::string(100000, 'r'), 10, std::string(10, 'r')},
  };
  for (const auto& c : cases) {
    Listener listener;
    std::thread reader([&] { listener.ReadOne(c.written); });
    PosixHandOffClient client;
    client.Connect("127.0.0.1", listener.Port());
    client.Send("a.job");
    EXPECT_EQ(client.ReadAnswer(c.limit), c.read) << c.written.substr(0, 20);
    reader.join();
  }
}

// The listener refuses the text (one past the bound, say) by resetting the connection before the
// sender has ended its writing: the sender's end is a failed send, never a delivery.
TEST(HandOffClientTest, AConnectionResetBeforeTheWritingEndedIsAFailedSend) {
  Listener listener;
  PosixHandOffClient client;
  client.Connect("127.0.0.1", listener.Port());
  client.Send("a.job");
  listener.ResetOne();
  try {
    client.ReadAnswer(kMaxHandOffAnswer);
    FAIL() << "a reset connection was taken for a delivery";
  } catch (const ESocketError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Windows socket error: Connection reset by peer (104), on API 'send'");
  }
}

TEST(HandOffClientTest, NothingListeningIsAConnectError) {
  std::uint16_t freePort;
  {
    // Borrows a port the kernel found free and closes it at the end of the block, so the connect
    // is refused.
    Listener closedAgain;
    freePort = closedAgain.Port();
  }
  PosixHandOffClient client;
  try {
    client.Connect("127.0.0.1", freePort);
    FAIL() << "connected";
  } catch (const ESocketError& error) {
    // The wording is Windows-style, yet the number is Linux's own: 111 is ECONNREFUSED.
    EXPECT_EQ(std::string(error.what()),
              "Windows socket error: Connection refused (111), on API 'connect'");
  }
}

// A client socket connected to listener over loopback, with both ends' addresses; -1 when the
// connection fails.
int ConnectTo(Listener& listener, sockaddr_in& server, sockaddr_in& local) {
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  server = sockaddr_in{};
  server.sin_family = AF_INET;
  server.sin_port = htons(listener.Port());
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(client, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    close(client);
    return -1;
  }
  socklen_t size = sizeof local;
  getsockname(client, reinterpret_cast<sockaddr*>(&local), &size);
  return client;
}

TEST(SocketOwnerTest, FindsTheOwnerOfBothEndsOfALoopbackConnection) {
  Listener listener;
  sockaddr_in server{}, local{};
  const int client = ConnectTo(listener, server, local);
  ASSERT_GE(client, 0);
  EXPECT_EQ(SocketOwner(local, server), geteuid());
  EXPECT_EQ(SocketOwner(server, local), geteuid());
  sockaddr_in nobody = local;
  nobody.sin_port = htons(1);
  EXPECT_EQ(SocketOwner(nobody, server), std::nullopt);
  close(client);
}

// A sender is named only while a process holds its end: not once it has closed it, and a
// connection still waiting in a listener's queue names the listener, never a sender.
TEST(SocketOwnerTest, TheHolderOfASendersEndIsNamedOnlyWhileItHoldsIt) {
  Listener listener;
  sockaddr_in server{}, local{};
  const int client = ConnectTo(listener, server, local);
  ASSERT_GE(client, 0);
  EXPECT_EQ(HolderOfSocket(local, server), geteuid()) << "the sender's end, held";
  EXPECT_EQ(HolderOfSocket(server, local), std::nullopt) << "the end waiting in the queue";
  EXPECT_EQ(SocketOwner(server, local), geteuid()) << "which belongs to the listener's owner";
  ASSERT_EQ(write(client, "x", 1), 1);
  close(client);
  EXPECT_EQ(HolderOfSocket(local, server), std::nullopt) << "the sender's end, closed";
}

TEST(ProcessEnvironmentTest, HoldsWhatThisProcessHoldsAsNameEqualsValue) {
  // The value holds "=" itself, so the name must end at the first one; the look-up also ignores
  // case.
  setenv("QUILLAVEN_TEST_VALUE", "/a b/=c", 1);
  const auto variables = PosixProcessEnvironment().Variables();
  unsetenv("QUILLAVEN_TEST_VALUE");
  EXPECT_EQ(InheritedValue(variables, "quillaven_test_value"), "/a b/=c");
}

}  // namespace
}  // namespace quillaven
