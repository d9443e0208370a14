// Any bytes as the first request on a connection to the endpoint for web pages: read by the
// server's own parser within its bounds (the real ones, then small ones that the bytes can reach),
// judged by its rules, and a job's headers checked as the contract checks them. Whatever is
// served or answered keeps the rules' promises, and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "base/utf8.h"
#include "endpoint/web_endpoint.h"
#include "endpoint/web_rules.h"
#include "endpoint/web_server.h"

namespace {

using quillaven::WebVerdict;

inline constexpr char kShop[] = "https://shop.example";

void Check(bool condition) {
  if (!condition) std::abort();
}

bool HostAllowed(const std::string& host) {
  std::string lower;
  for (const char c : host) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == "127.0.0.1:37052" || lower == "localhost:37052" || lower == "[::1]:37052";
}

// A served request: the Host is the endpoint's, its sender this user, its Origin allowed (any
// well-formed one for the access ask, none needed for the client), and a post carries the body
// type a browser must ask leave for.
void CheckServed(const quillaven::WebRequest& request, std::size_t maxBody) {
  Check(HostAllowed(request.Header("host")));
  Check(request.body.size() <= maxBody);
  if (request.path == quillaven::kWebClientPath) return;
  Check(request.headers.count("origin") == 1 || request.path == quillaven::kWebAccessPath);
  Check(!request.origin.empty() && request.origin != "null");
  if (request.path != quillaven::kWebAccessPath) Check(request.origin == kShop);
  if (request.method == "POST") {
    const std::string type = quillaven::WebRules::MediaType(request.Header("content-type"));
    Check(type == (request.path == quillaven::kWebJobsPath ? "application/octet-stream"
                                                           : "application/json"));
  }
  if (request.path != quillaven::kWebJobsPath) return;
  // The job's headers: what the contract takes, or a reason for the 400.
  std::string reason;
  const auto ask = quillaven::WebJobAskOf(request, reason);
  if (!ask) {
    Check(!reason.empty());
    return;
  }
  Check(reason.empty());
  Check(!ask->printer.empty());
  Check(ask->copies >= 1 && ask->copies <= quillaven::kWebMaxCopies);
  Check(ask->key.size() <= quillaven::kWebMaxKeyLength);
  for (const unsigned char c : ask->key) Check(c > 0x20 && c < 0x7f);
  Check(quillaven::IsWellFormedUtf8(ask->name));
  for (const unsigned char c : ask->name) Check(c >= 0x20 && c != 0x7f);
}

void CheckReading(const std::string& bytes, const quillaven::WebServerOptions& options) {
  const std::set<std::string> allowed{kShop};
  const auto reading =
      quillaven::WebServer::Read(bytes, options, quillaven::WebPeer::kThisUser, allowed);
  switch (reading.verdict.kind) {
    case WebVerdict::Kind::kRefuse: {
      if (!reading.whole) return;  // the server waits for the rest, within its bound
      static const std::set<int> statuses{400, 403, 404, 405, 413, 415, 431};
      Check(statuses.count(reading.verdict.status) == 1);
      Check(!reading.verdict.reason.empty());
      return;
    }
    case WebVerdict::Kind::kPreflight:
      Check(reading.whole && reading.request.method == "OPTIONS");
      Check(HostAllowed(reading.request.Header("host")));
      Check(reading.request.origin == kShop || reading.request.path == quillaven::kWebAccessPath);
      return;
    case WebVerdict::Kind::kServe:
      Check(reading.whole);
      CheckServed(reading.request, options.maxBody);
      return;
  }
  Check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckReading(bytes, quillaven::WebServerOptions{});
  quillaven::WebServerOptions small;
  small.maxBody = 64;
  small.maxHeader = 256;
  CheckReading(bytes, small);
  // A sender that is not this user is refused whatever it sends.
  const auto other = quillaven::WebServer::Read(bytes, small, quillaven::WebPeer::kOtherUser,
                                                std::set<std::string>{kShop});
  Check(other.verdict.kind == WebVerdict::Kind::kRefuse);
  return 0;
}
