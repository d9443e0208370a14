// WebRules: the endpoint's checks in their order: the Host a request names, who sent it, its
// path and method, its Origin, then the content type a browser must have asked leave for.
#include "endpoint/web_rules.h"

#include <algorithm>
#include <cctype>

namespace quillaven {
namespace {

// The methods each path serves; an empty list: no such path.
std::set<std::string> MethodsOf(const std::string& path) {
  if (path == kWebAccessPath || path == kWebJobsPath) return {"POST"};
  if (path == kWebPrintersPath || path == kWebEventsPath || path == kWebClientPath) return {"GET"};
  const std::string jobs = std::string(kWebJobsPath) + "/";
  if (path.size() > jobs.size() && path.compare(0, jobs.size(), jobs) == 0 &&
      path.find('/', jobs.size()) == std::string::npos)
    return {"GET", "DELETE"};
  return {};
}

// The media type a POST to path must carry; none for a path that takes no body.
std::string BodyTypeOf(const std::string& path) {
  if (path == kWebAccessPath) return "application/json";
  if (path == kWebJobsPath) return "application/octet-stream";
  return {};
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

WebVerdict Refuse(int status, std::string reason) {
  return {WebVerdict::Kind::kRefuse, status, std::move(reason)};
}

}  // namespace

std::string WebRules::MediaType(const std::string& contentType) {
  std::string type = contentType.substr(0, contentType.find(';'));
  const auto first = type.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  type = type.substr(first, type.find_last_not_of(" \t") - first + 1);
  return Lower(type);
}

bool WebRules::WellFormedOrigin(const std::string& origin) {
  const auto scheme = origin.find("://");
  if (scheme == std::string::npos || scheme == 0) return false;
  const std::string rest = origin.substr(scheme + 3);
  if (rest.empty() || rest.find_first_of("/?#@ \t") != std::string::npos) return false;
  return std::all_of(origin.begin(), origin.end(),
                     [](unsigned char c) { return c > 0x20 && c < 0x7f; });
}

bool WebRules::HostAllowed(const std::optional<std::string>& host) const {
  if (!host) return false;
  const std::string port = ":" + std::to_string(port_);
  const std::string name = Lower(*host);
  return name == "127.0.0.1" + port || name == "localhost" + port || name == "[::1]" + port;
}

WebVerdict WebRules::Judge(const WebRequestFacts& request,
                           const std::set<std::string>& allowed) const {
  const std::string& path = request.path;
  // A page whose name was made to point at this computer names its own host.
  if (!HostAllowed(request.host)) return Refuse(403, "Host not allowed");
  // Who sent it: only this user's programs, whatever the request says.
  if (request.peer == WebPeer::kOtherUser) return Refuse(403, "sent by another user");
  if (request.peer == WebPeer::kUnknown) return Refuse(403, "the sender's user is not known");
  // The path and the method, answered before the origin is looked at only for the client.
  const auto methods = MethodsOf(path);
  if (methods.empty()) return Refuse(404, "no such path");
  if (request.method == "OPTIONS" && request.asksPreflight) {
    if (!request.origin || *request.origin == "null" || !WellFormedOrigin(*request.origin))
      return Refuse(403, "preflight without an origin");
    if (path != kWebAccessPath && !allowed.count(*request.origin))
      return Refuse(403, "origin not allowed");
    return {WebVerdict::Kind::kPreflight, 200, {}};
  }
  if (!methods.count(request.method)) return Refuse(405, "method not allowed");
  if (path == kWebClientPath) return {WebVerdict::Kind::kServe, 0, {}};
  // The origin: present, not "null", and allowed (one that asks for access excepted).
  if (!request.origin) return Refuse(403, "no Origin");
  if (*request.origin == "null") return Refuse(403, "Origin null");
  if (!WellFormedOrigin(*request.origin)) return Refuse(403, "Origin malformed");
  if (path != kWebAccessPath && !allowed.count(*request.origin))
    return Refuse(403, "origin not allowed");
  // Only what a browser must ask leave for: a form post or text/plain never prints.
  if (request.method == "POST") {
    const std::string type = request.contentType ? MediaType(*request.contentType) : "";
    if (type != BodyTypeOf(path)) return Refuse(415, "content type not accepted");
  }
  return {WebVerdict::Kind::kServe, 0, {}};
}

}  // namespace quillaven
