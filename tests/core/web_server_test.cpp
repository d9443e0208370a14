// The server's reading of a connection's first request, without a connection: Beast's parser
// within the bounds, then the rules, each case as the server itself would answer it; and, over a
// real loopback connection, the sender's user asked once it has sent.
#include "endpoint/web_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "loopback_client.h"

namespace quillaven {
namespace {

inline constexpr char kShop[] = "https://shop.example";

struct ReadCase {
  const char* what;
  std::string bytes;
  bool whole;
  WebVerdict::Kind kind;
  int status;  // for a refusal
  const char* reason;
};

std::string Head(const std::string& requestLine, const std::string& fields) {
  return requestLine + "\r\nHost: 127.0.0.1:37052\r\nOrigin: " + kShop + "\r\n" + fields + "\r\n";
}

const std::string kJob = Head("POST /v1/jobs HTTP/1.1",
                              "Content-Type: application/octet-stream\r\nQuillaven-Printer: cap\r\n"
                              "Content-Length: 5\r\n") +
                         "hello";

class WebServerReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WebServerReadTest, ReadsAndJudgesAsTheServerDoes) {
  const ReadCase& c = GetParam();
  WebServerOptions options;
  options.maxBody = 64;
  options.maxHeader = 512;
  const WebReading reading = WebServer::Read(c.bytes, options, WebPeer::kThisUser, {kShop});
  EXPECT_EQ(reading.whole, c.whole);
  EXPECT_EQ(reading.verdict.kind, c.kind);
  if (c.kind == WebVerdict::Kind::kRefuse && c.whole) {
    EXPECT_EQ(reading.verdict.status, c.status);
    EXPECT_EQ(reading.verdict.reason, c.reason);
  }
}

const ReadCase kReadCases[] = {
    {"a job, whole", kJob, true, WebVerdict::Kind::kServe, 0, ""},
    {"a job in chunks",
     Head("POST /v1/jobs HTTP/1.1",
          "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n") +
         "5\r\nhello\r\n0\r\n\r\n",
     true, WebVerdict::Kind::kServe, 0, ""},
    {"a preflight", Head("OPTIONS /v1/jobs HTTP/1.1", "Access-Control-Request-Method: POST\r\n"),
     true, WebVerdict::Kind::kPreflight, 0, ""},
    {"a job cut short", kJob.substr(0, kJob.size() - 2), false, WebVerdict::Kind::kRefuse, 0, ""},
    {"a head cut short", kJob.substr(0, 30), false, WebVerdict::Kind::kRefuse, 0, ""},
    {"a body announced over the bound",
     Head("POST /v1/jobs HTTP/1.1",
          "Content-Type: application/octet-stream\r\nContent-Length: 65\r\n"),
     true, WebVerdict::Kind::kRefuse, 413, "body too large"},
    {"chunks over the bound",
     Head("POST /v1/jobs HTTP/1.1",
          "Content-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n") +
         "41\r\n" + std::string(65, 'x') + "\r\n0\r\n\r\n",
     true, WebVerdict::Kind::kRefuse, 413, "body too large"},
    {"headers over the bound",
     Head("GET /v1/printers HTTP/1.1", "X: " + std::string(600, 'x') + "\r\n"), true,
     WebVerdict::Kind::kRefuse, 431, "headers too large"},
    {"not HTTP", "HELLO\r\n\r\n", true, WebVerdict::Kind::kRefuse, 400, "malformed request"},
    {"a rebound Host",
     "GET /v1/printers HTTP/1.1\r\nHost: evil.example:37052\r\nOrigin: "
     "https://shop.example\r\n\r\n",
     true, WebVerdict::Kind::kRefuse, 403, "Host not allowed"},
};

INSTANTIATE_TEST_SUITE_P(Table, WebServerReadTest, ::testing::ValuesIn(kReadCases),
                         [](const ::testing::TestParamInfo<ReadCase>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.what))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Names this user only once armed, as a system that names a connection's process only once that
// process has sent on it (Wine) would for a client that had not sent before it was armed.
class OwnerOnceSent : public ConnectionOwners {
 public:
  Owner OwnerOf(const Ends&, std::string&) const override {
    return armed_ ? Owner::kThisUser : Owner::kUnknown;
  }
  std::atomic<bool> armed_{false};
};

class AnswersOk : public WebHandler {
 public:
  void Handle(const WebRequest&, std::function<void(WebAnswer)> answer) override {
    answer(WebAnswer::Json(200, "{}"));
  }
};

std::string Status(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }

TEST(WebServerOwnerTest, TheSendersUserIsAskedOnceItsRequestHasCome) {
  OwnerOnceSent owners;
  AnswersOk handler;
  WebServerOptions options;
  options.port = 0;
  WebServer server(
      options, owners, handler, [] { return std::set<std::string>{kShop}; },
      [](const std::string&) {});
  server.Start();
  const std::string request =
      "GET /v1/printers HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
      "\r\nOrigin: " + kShop + "\r\nConnection: close\r\n\r\n";
  testing::LoopbackClient first(server.Port());
  // Connections are taken in the order they came: a second one answered shows the first taken.
  {
    testing::LoopbackClient second(server.Port());
    second.Send(request);
    EXPECT_EQ(Status(second.ReadToEnd()), "HTTP/1.1 403 Forbidden");
  }
  owners.armed_ = true;
  first.Send(request);
  EXPECT_EQ(Status(first.ReadToEnd()), "HTTP/1.1 200 OK");
}

}  // namespace
}  // namespace quillaven
