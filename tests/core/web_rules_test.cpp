// The endpoint's rules as a table: who sent a request, the Host it names, its path and method,
// its Origin and its content type, and what becomes of it.
#include "endpoint/web_rules.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <set>
#include <string>

namespace quillaven {
namespace {

using Kind = WebVerdict::Kind;

inline constexpr char kShop[] = "https://shop.example";
const std::set<std::string> kAllowed = {kShop, "http://localhost:8080"};

struct Case {
  const char* what;
  WebRequestFacts request;
  Kind kind;
  int status;
  const char* reason;
};

WebRequestFacts Request(const char* method, const char* path,
                        std::optional<std::string> origin = kShop,
                        std::optional<std::string> type = std::nullopt,
                        std::optional<std::string> host = "127.0.0.1:37052",
                        WebPeer peer = WebPeer::kThisUser, bool preflight = false) {
  return {method, path, host, origin, type, preflight, peer};
}

WebRequestFacts Preflight(const char* path, std::optional<std::string> origin) {
  return Request("OPTIONS", path, origin, std::nullopt, "127.0.0.1:37052", WebPeer::kThisUser,
                 true);
}

const Case kCases[] = {
    // Served: each path of the contract from an allowed origin, on each of the three hosts.
    {"printers", Request("GET", "/v1/printers"), Kind::kServe, 0, ""},
    {"printers on localhost",
     Request("GET", "/v1/printers", kShop, std::nullopt, "localhost:37052"), Kind::kServe, 0, ""},
    {"printers on LOCALHOST",
     Request("GET", "/v1/printers", kShop, std::nullopt, "LocalHost:37052"), Kind::kServe, 0, ""},
    {"printers on [::1]", Request("GET", "/v1/printers", kShop, std::nullopt, "[::1]:37052"),
     Kind::kServe, 0, ""},
    {"a job", Request("POST", "/v1/jobs", kShop, "application/octet-stream"), Kind::kServe, 0, ""},
    {"a job, type with a parameter",
     Request("POST", "/v1/jobs", kShop, " Application/Octet-Stream ; x=1"), Kind::kServe, 0, ""},
    {"a job's state", Request("GET", "/v1/jobs/12"), Kind::kServe, 0, ""},
    {"a job deleted", Request("DELETE", "/v1/jobs/12"), Kind::kServe, 0, ""},
    {"events", Request("GET", "/v1/events"), Kind::kServe, 0, ""},
    {"access from an origin not allowed yet",
     Request("POST", "/v1/access", "https://new.example", "application/json"), Kind::kServe, 0, ""},
    {"the client without an origin", Request("GET", "/v1/quillaven.js", std::nullopt), Kind::kServe,
     0, ""},
    {"the client to any origin", Request("GET", "/v1/quillaven.js", "https://other.example"),
     Kind::kServe, 0, ""},
    // Preflights: allowed origins, and any origin for access.
    {"preflight of a job", Preflight("/v1/jobs", kShop), Kind::kPreflight, 200, ""},
    {"preflight of access", Preflight("/v1/access", "https://new.example"), Kind::kPreflight, 200,
     ""},
    {"preflight of a foreign origin", Preflight("/v1/jobs", "https://evil.example"), Kind::kRefuse,
     403, "origin not allowed"},
    {"preflight of access from null", Preflight("/v1/access", "null"), Kind::kRefuse, 403,
     "preflight without an origin"},
    {"preflight of access without origin", Preflight("/v1/access", std::nullopt), Kind::kRefuse,
     403, "preflight without an origin"},
    {"OPTIONS that asks nothing", Request("OPTIONS", "/v1/jobs"), Kind::kRefuse, 405,
     "method not allowed"},
    // Who sent it.
    {"another user",
     Request("POST", "/v1/jobs", kShop, "application/octet-stream", "127.0.0.1:37052",
             WebPeer::kOtherUser),
     Kind::kRefuse, 403, "sent by another user"},
    {"a sender nobody names",
     Request("GET", "/v1/quillaven.js", kShop, std::nullopt, "127.0.0.1:37052", WebPeer::kUnknown),
     Kind::kRefuse, 403, "the sender's user is not known"},
    // The Host a rebound name brings.
    {"rebound host", Request("GET", "/v1/printers", kShop, std::nullopt, "evil.example:37052"),
     Kind::kRefuse, 403, "Host not allowed"},
    {"another port", Request("GET", "/v1/printers", kShop, std::nullopt, "127.0.0.1:8080"),
     Kind::kRefuse, 403, "Host not allowed"},
    {"no port", Request("GET", "/v1/printers", kShop, std::nullopt, "localhost"), Kind::kRefuse,
     403, "Host not allowed"},
    {"no host", Request("GET", "/v1/printers", kShop, std::nullopt, std::nullopt), Kind::kRefuse,
     403, "Host not allowed"},
    {"the client, rebound", Request("GET", "/v1/quillaven.js", kShop, std::nullopt, "evil:37052"),
     Kind::kRefuse, 403, "Host not allowed"},
    // The origin.
    {"no origin", Request("GET", "/v1/printers", std::nullopt), Kind::kRefuse, 403, "no Origin"},
    {"null origin", Request("POST", "/v1/jobs", "null", "application/octet-stream"), Kind::kRefuse,
     403, "Origin null"},
    {"foreign origin",
     Request("POST", "/v1/jobs", "https://evil.example", "application/octet-stream"), Kind::kRefuse,
     403, "origin not allowed"},
    {"origin differing in its port", Request("GET", "/v1/printers", "http://localhost:8081"),
     Kind::kRefuse, 403, "origin not allowed"},
    {"origin with a path", Request("POST", "/v1/access", "https://a.example/x", "application/json"),
     Kind::kRefuse, 403, "Origin malformed"},
    {"access from null", Request("POST", "/v1/access", "null", "application/json"), Kind::kRefuse,
     403, "Origin null"},
    {"access without origin", Request("POST", "/v1/access", std::nullopt, "application/json"),
     Kind::kRefuse, 403, "no Origin"},
    // Only requests a browser must ask leave for.
    {"text/plain job", Request("POST", "/v1/jobs", kShop, "text/plain"), Kind::kRefuse, 415,
     "content type not accepted"},
    {"form post job", Request("POST", "/v1/jobs", kShop, "application/x-www-form-urlencoded"),
     Kind::kRefuse, 415, "content type not accepted"},
    {"multipart job", Request("POST", "/v1/jobs", kShop, "multipart/form-data; boundary=x"),
     Kind::kRefuse, 415, "content type not accepted"},
    {"job without a type", Request("POST", "/v1/jobs"), Kind::kRefuse, 415,
     "content type not accepted"},
    {"json job", Request("POST", "/v1/jobs", kShop, "application/json"), Kind::kRefuse, 415,
     "content type not accepted"},
    {"text/plain access", Request("POST", "/v1/access", kShop, "text/plain"), Kind::kRefuse, 415,
     "content type not accepted"},
    // Paths and methods.
    {"unknown path", Request("GET", "/v2/printers"), Kind::kRefuse, 404, "no such path"},
    {"a job's subpath", Request("GET", "/v1/jobs/1/x"), Kind::kRefuse, 404, "no such path"},
    {"jobs listed", Request("GET", "/v1/jobs"), Kind::kRefuse, 405, "method not allowed"},
    {"printers posted", Request("POST", "/v1/printers", kShop, "application/json"), Kind::kRefuse,
     405, "method not allowed"},
};

class WebRulesTest : public testing::TestWithParam<Case> {};

TEST_P(WebRulesTest, JudgesTheRequest) {
  const Case& c = GetParam();
  const WebVerdict verdict = WebRules(kWebPort).Judge(c.request, kAllowed);
  EXPECT_EQ(verdict.kind, c.kind) << c.what;
  if (c.kind != Kind::kServe) {
    EXPECT_EQ(verdict.status, c.status) << c.what;
  }
  EXPECT_EQ(verdict.reason, c.reason) << c.what;
}

// Each case named after what it shows, in letters and digits only.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  bool upper = true;
  for (const char* c = info.param.what; *c; ++c) {
    if (!std::isalnum(static_cast<unsigned char>(*c))) {
      upper = true;
      continue;
    }
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Table, WebRulesTest, testing::ValuesIn(kCases), CaseName);

TEST(WebRulesPortTest, TheHostNamesThePortTheEndpointListensOn) {
  const WebRules rules(41000);
  EXPECT_EQ(
      rules.Judge(Request("GET", "/v1/printers", kShop, std::nullopt, "127.0.0.1:41000"), kAllowed)
          .kind,
      Kind::kServe);
  EXPECT_EQ(rules.Judge(Request("GET", "/v1/printers"), kAllowed).reason, "Host not allowed");
}

TEST(WebRulesOriginTest, WellFormedOrigins) {
  EXPECT_TRUE(WebRules::WellFormedOrigin("https://shop.example"));
  EXPECT_TRUE(WebRules::WellFormedOrigin("http://[::1]:8080"));
  for (const char* bad : {"null", "", "shop.example", "://x", "https://", "https://a b",
                          "https://a/", "https://u@a", "https://a?x"})
    EXPECT_FALSE(WebRules::WellFormedOrigin(bad)) << bad;
}

}  // namespace
}  // namespace quillaven
