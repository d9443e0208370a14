// The endpoint's server over real loopback connections, on a free port: requests served on both
// addresses with their CORS headers, preflights, a table of hostile requests each refused with its
// status and run-log line, the bounds on headers, body, time and connections, and a request from
// another user.
#include "endpoint/web_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/connection_owners_posix.h"

namespace quillaven {
namespace {

using namespace std::chrono_literals;

inline constexpr char kShop[] = "https://shop.example";
// How long a client waits for an answer: well within the test's timeout.
inline constexpr int kAnswerBoundSeconds = 10;

// Answers each request at once with what it was asked, and counts the requests.
class EchoHandler : public WebHandler {
 public:
  void Handle(const WebRequest& request, std::function<void(WebAnswer)> answer) override {
    {
      std::lock_guard lock(mutex_);
      ++served_;
    }
    answer(WebAnswer::Json(200, "{\"path\":\"" + request.path +
                                    "\",\"size\":" + std::to_string(request.body.size()) + "}"));
  }
  int Served() {
    std::lock_guard lock(mutex_);
    return served_;
  }

 private:
  std::mutex mutex_;
  int served_ = 0;
};

// The run-log lines the server gave, and a wait for one.
class Lines {
 public:
  void Add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
    changed_.notify_all();
  }
  // Whether a line equal to line came within the bound.
  bool WaitFor(const std::string& line) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] {
      for (const auto& l : lines_)
        if (l == line) return true;
      return false;
    });
  }
  std::vector<std::string> All() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

// A blocking client connection to the server on address.
class Client {
 public:
  Client(const char* address, std::uint16_t port) {
    const bool v6 = std::string(address).find(':') != std::string::npos;
    fd_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval bound{kAnswerBoundSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    int rc;
    if (v6) {
      sockaddr_in6 to{};
      to.sin6_family = AF_INET6;
      to.sin6_port = htons(port);
      inet_pton(AF_INET6, address, &to.sin6_addr);
      rc = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
    } else {
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(port);
      inet_pton(AF_INET, address, &to.sin_addr);
      rc = connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    connected_ = rc == 0;
  }
  ~Client() { close(fd_); }
  bool Connected() const { return connected_; }
  void Send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  // All the server sent until it closed, or until the bound; "" when nothing came.
  std::string ReadToClose() {
    std::string all;
    char block[4096];
    for (;;) {
      const ssize_t n = recv(fd_, block, sizeof block, 0);
      if (n <= 0) return all;
      all.append(block, static_cast<std::size_t>(n));
    }
  }
  // One answer's head and body (by its Content-Length), the connection left open.
  std::string ReadAnswer() {
    std::string all;
    char block[4096];
    for (;;) {
      const auto end = all.find("\r\n\r\n");
      if (end != std::string::npos) {
        const auto at = all.find("Content-Length: ");
        const std::size_t length = at == std::string::npos ? 0 : std::stoul(all.substr(at + 16));
        if (all.size() >= end + 4 + length) return all;
      }
      const ssize_t n = recv(fd_, block, sizeof block, 0);
      if (n <= 0) return all;
      all.append(block, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

std::string Status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

std::string Get(const std::string& path, const std::string& host, const char* origin = kShop) {
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n";
  if (origin) request += std::string("Origin: ") + origin + "\r\n";
  return request + "Connection: close\r\n\r\n";
}

class WebServerTest : public testing::Test {
 protected:
  void StartServer(WebServerOptions options = {}) {
    options.port = 0;
    server_ = std::make_unique<WebServer>(
        options, owners_, handler_, [] { return std::set<std::string>{kShop}; },
        [this](const std::string& line) { lines_.Add(line); });
    server_->Start();
    host_ = "127.0.0.1:" + std::to_string(server_->Port());
  }
  std::string Ask(const std::string& request, const char* address = "127.0.0.1") {
    Client client(address, server_->Port());
    EXPECT_TRUE(client.Connected()) << "could not connect to " << address;
    client.Send(request);
    return client.ReadToClose();
  }

  ConnectionOwnersPosix owners_;
  EchoHandler handler_;
  Lines lines_;
  std::unique_ptr<WebServer> server_;
  std::string host_;
};

TEST_F(WebServerTest, ServesOnBothLoopbackAddressesWithTheExactOriginAllowed) {
  StartServer();
  for (const char* address : {"127.0.0.1", "::1"}) {
    const std::string answer = Ask(Get("/v1/printers", host_), address);
    EXPECT_EQ(Status(answer), "HTTP/1.1 200 OK") << address;
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: https://shop.example\r\n"),
              std::string::npos);
    EXPECT_NE(answer.find("Vary: Origin\r\n"), std::string::npos);
    EXPECT_NE(answer.find("Content-Type: application/json\r\n"), std::string::npos);
    EXPECT_EQ(answer.find("Access-Control-Allow-Credentials"), std::string::npos);
    EXPECT_NE(answer.find("{\"path\":\"/v1/printers\",\"size\":0}"), std::string::npos);
  }
  EXPECT_EQ(handler_.Served(), 2);
}

TEST_F(WebServerTest, ServesTheClientToAnyOrigin) {
  StartServer();
  const std::string answer = Ask(Get("/v1/quillaven.js", host_, nullptr));
  EXPECT_EQ(Status(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(answer.find("Access-Control-Allow-Origin: *\r\n"), std::string::npos);
}

TEST_F(WebServerTest, AnswersAPreflightOfAnAllowedOrigin) {
  StartServer();
  const std::string answer =
      Ask("OPTIONS /v1/jobs HTTP/1.1\r\nHost: " + host_ +
          "\r\nOrigin: https://shop.example\r\nAccess-Control-Request-Method: POST\r\n"
          "Access-Control-Request-Private-Network: true\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(Status(answer), "HTTP/1.1 204 No Content");
  for (const char* header :
       {"Access-Control-Allow-Origin: https://shop.example\r\n", "Vary: Origin\r\n",
        "Access-Control-Allow-Methods: GET, POST, DELETE\r\n",
        "Access-Control-Allow-Private-Network: true\r\n",
        "Access-Control-Allow-Headers: Content-Type, Quillaven-Printer, Quillaven-Name, "
        "Quillaven-Copies, Idempotency-Key, Last-Event-ID\r\n"})
    EXPECT_NE(answer.find(header), std::string::npos) << header;
  EXPECT_EQ(handler_.Served(), 0);
}

struct Hostile {
  const char* what;
  std::string request;  // with HOST standing for the server's host
  const char* status;
  const char* line;
};

TEST_F(WebServerTest, RefusesEachHostileRequestWithItsStatusAndALine) {
  StartServer();
  const Hostile cases[] = {
      {"rebound Host",
       "GET /v1/printers HTTP/1.1\r\nHost: evil.example:HOSTPORT\r\nOrigin: "
       "https://shop.example\r\n",
       "HTTP/1.1 403 Forbidden", "Host not allowed (origin https://shop.example)"},
      {"no Origin", "GET /v1/printers HTTP/1.1\r\nHost: HOST\r\n", "HTTP/1.1 403 Forbidden",
       "no Origin (origin none)"},
      {"null Origin", "GET /v1/printers HTTP/1.1\r\nHost: HOST\r\nOrigin: null\r\n",
       "HTTP/1.1 403 Forbidden", "Origin null (origin null)"},
      {"foreign Origin",
       "GET /v1/printers HTTP/1.1\r\nHost: HOST\r\nOrigin: https://evil.example\r\n",
       "HTTP/1.1 403 Forbidden", "origin not allowed (origin https://evil.example)"},
      {"text/plain post",
       "POST /v1/jobs HTTP/1.1\r\nHost: HOST\r\nOrigin: https://shop.example\r\n"
       "Content-Type: text/plain\r\nContent-Length: 3\r\n\r\nabc",
       "HTTP/1.1 415 Unsupported Media Type",
       "content type not accepted (origin https://shop.example)"},
      {"form post",
       "POST /v1/jobs HTTP/1.1\r\nHost: HOST\r\nOrigin: https://shop.example\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\na=b",
       "HTTP/1.1 415 Unsupported Media Type",
       "content type not accepted (origin https://shop.example)"},
      {"preflight of a foreign origin",
       "OPTIONS /v1/jobs HTTP/1.1\r\nHost: HOST\r\nOrigin: https://evil.example\r\n"
       "Access-Control-Request-Method: POST\r\n",
       "HTTP/1.1 403 Forbidden", "origin not allowed (origin https://evil.example)"},
      {"not HTTP", "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03 hello\r\n\r\n",
       "HTTP/1.1 400 Bad Request", "malformed request (origin none)"},
  };
  const std::string port = std::to_string(server_->Port());
  for (const Hostile& c : cases) {
    std::string request = c.request;
    for (auto at = request.find("HOSTPORT"); at != std::string::npos; at = request.find("HOSTPORT"))
      request.replace(at, 8, port);
    for (auto at = request.find("HOST"); at != std::string::npos; at = request.find("HOST"))
      request.replace(at, 4, host_);
    if (request.find("\r\n\r\n") == std::string::npos) request += "Connection: close\r\n\r\n";
    const std::string answer = Ask(request);
    EXPECT_EQ(Status(answer), c.status) << c.what;
    EXPECT_TRUE(lines_.WaitFor(std::string(kWebRefused) + c.line)) << c.what;
  }
  EXPECT_EQ(handler_.Served(), 0);
}

TEST_F(WebServerTest, RefusesOversizedHeadersAndBodiesWithoutReadingThemAll) {
  WebServerOptions options;
  options.maxBody = 1000;
  StartServer(options);
  // Headers over 16 KiB.
  const std::string big =
      "GET /v1/printers HTTP/1.1\r\nHost: " + host_ +
      "\r\nOrigin: https://shop.example\r\nX-Pad: " + std::string(17 * 1024, 'a') + "\r\n\r\n";
  EXPECT_EQ(Status(Ask(big)), "HTTP/1.1 431 Request Header Fields Too Large");
  EXPECT_TRUE(lines_.WaitFor(std::string(kWebRefused) + "headers too large (origin none)"));
  // A body announced over the bound, of which nothing is sent: answered all the same.
  Client client("127.0.0.1", server_->Port());
  client.Send("POST /v1/jobs HTTP/1.1\r\nHost: " + host_ +
              "\r\nOrigin: https://shop.example\r\nContent-Type: application/octet-stream\r\n"
              "Content-Length: 1001\r\n\r\n");
  EXPECT_EQ(Status(client.ReadToClose()), "HTTP/1.1 413 Payload Too Large");
  EXPECT_TRUE(lines_.WaitFor(std::string(kWebRefused) + "body too large (origin none)"));
  // A chunked body that grows over the bound.
  Client chunked("127.0.0.1", server_->Port());
  chunked.Send("POST /v1/jobs HTTP/1.1\r\nHost: " + host_ +
               "\r\nOrigin: https://shop.example\r\nContent-Type: application/octet-stream\r\n"
               "Transfer-Encoding: chunked\r\n\r\n400\r\n" +
               std::string(1024, 'x') + "\r\n");
  EXPECT_EQ(Status(chunked.ReadToClose()), "HTTP/1.1 413 Payload Too Large");
  // A body within the bound is served.
  const std::string fits = "POST /v1/jobs HTTP/1.1\r\nHost: " + host_ +
                           "\r\nOrigin: https://shop.example\r\nContent-Type: "
                           "application/octet-stream\r\nContent-Length: 1000\r\nConnection: "
                           "close\r\n\r\n" +
                           std::string(1000, 'x');
  const std::string answer = Ask(fits);
  EXPECT_EQ(Status(answer), "HTTP/1.1 200 OK");
  EXPECT_NE(answer.find("\"size\":1000"), std::string::npos);
}

TEST_F(WebServerTest, ClosesAConnectionThatSendsNoWholeRequestWithinTheBound) {
  WebServerOptions options;
  options.requestBound = 300ms;
  StartServer(options);
  Client slow("127.0.0.1", server_->Port());
  slow.Send("GET /v1/printers HTTP/1.1\r\nHost: ");
  EXPECT_EQ(slow.ReadToClose(), "");
  EXPECT_TRUE(
      lines_.WaitFor(std::string(kWebRefused) + "no whole request within the bound (origin none)"));
}

TEST_F(WebServerTest, KeepsAConnectionOpenForTheNextRequest) {
  StartServer();
  Client client("127.0.0.1", server_->Port());
  const std::string request =
      "GET /v1/printers HTTP/1.1\r\nHost: " + host_ + "\r\nOrigin: https://shop.example\r\n\r\n";
  client.Send(request);
  EXPECT_EQ(Status(client.ReadAnswer()), "HTTP/1.1 200 OK");
  client.Send(request);
  EXPECT_EQ(Status(client.ReadAnswer()), "HTTP/1.1 200 OK");
  EXPECT_EQ(handler_.Served(), 2);
}

TEST_F(WebServerTest, AtTheLimitANewConnectionClosesTheOneWaitingLongest) {
  WebServerOptions options;
  options.maxConnections = 4;
  StartServer(options);
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 4; ++i) {
    idle.push_back(std::make_unique<Client>("127.0.0.1", server_->Port()));
    idle.back()->Send("G");  // accepted and waiting in the order they connected
  }
  // The fifth is served; the first, which waited longest, is closed for it.
  EXPECT_EQ(Status(Ask(Get("/v1/printers", host_))), "HTTP/1.1 200 OK");
  EXPECT_EQ(idle.front()->ReadToClose(), "");
  EXPECT_TRUE(lines_.WaitFor(std::string(kWebRefused) +
                             "too many connections; the one waiting longest closed (origin none)"));
}

TEST_F(WebServerTest, RefusesARequestFromAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
  StartServer();
  const std::uint16_t port = server_->Port();
  const std::string request = Get("/v1/printers", host_);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    Client client("127.0.0.1", port);
    client.Send(request);
    const std::string status = Status(client.ReadToClose());
    (void)!write(pipeEnds[1], status.data(), status.size());
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string status;
  char block[256];
  for (ssize_t n; (n = read(pipeEnds[0], block, sizeof block)) > 0;)
    status.append(block, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  EXPECT_EQ(status, "HTTP/1.1 403 Forbidden");
  EXPECT_TRUE(lines_.WaitFor(std::string(kWebRefused) +
                             "sent by another user (origin https://shop.example)"));
  EXPECT_EQ(handler_.Served(), 0);
}

// A start right after a crash: the connections of the run before still hold the port (its side
// closed them first, so they wait out their end), and the new server listens on it all the same.
TEST_F(WebServerTest, ListensAgainOnThePortTheRunBeforeStillHeldConnectionsOn) {
  StartServer();
  const std::uint16_t port = server_->Port();
  {
    Client client("127.0.0.1", port);
    client.Send("GET /v1/printers HTTP/1.1\r\nHost: " + host_ +
                "\r\nOrigin: https://shop.example\r\n\r\n");
    EXPECT_EQ(Status(client.ReadAnswer()), "HTTP/1.1 200 OK");
    server_.reset();  // closes the connection from its side
    EXPECT_EQ(client.ReadToClose(), "");
  }
  WebServerOptions options;
  options.port = port;
  WebServer again(
      options, owners_, handler_, [] { return std::set<std::string>{kShop}; },
      [this](const std::string& line) { lines_.Add(line); });
  EXPECT_NO_THROW(again.Start());
  EXPECT_EQ(again.Port(), port);
}

}  // namespace
}  // namespace quillaven
