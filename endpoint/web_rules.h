// WebRules: which request the endpoint for web pages serves, answers as a preflight, or refuses,
// and why; a pure judgement of what the request says and who sent it.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace quillaven {

// The endpoint's port on 127.0.0.1 and [::1].
inline constexpr std::uint16_t kWebPort = 37052;

// Who holds the other end of a connection, as the platform names it.
enum class WebPeer : std::uint8_t {
  kThisUser,   // the user this program runs as
  kOtherUser,  // another user
  kUnknown,    // the system names no owner (gone, or not told): nothing proves it is this user
};

// What a request says that the rules look at; a header it lacks is none.
struct WebRequestFacts {
  std::string method;  // as sent: "GET", "POST", "OPTIONS", ...
  std::string path;    // the target without its query
  std::optional<std::string> host;
  std::optional<std::string> origin;
  std::optional<std::string> contentType;
  bool asksPreflight = false;  // OPTIONS with Access-Control-Request-Method
  WebPeer peer = WebPeer::kUnknown;
};

// What becomes of a request.
struct WebVerdict {
  enum class Kind : std::uint8_t { kServe, kPreflight, kRefuse };
  Kind kind = Kind::kRefuse;
  int status = 403;    // the answer's status for a refusal; 200 for a preflight, 0 to serve
  std::string reason;  // for a refusal, as the run log gives it
};

class WebRules {
 public:
  // Rules for the endpoint on port; allowed is the origins the user allowed, exactly as sent
  // ("scheme://host[:port]").
  explicit WebRules(std::uint16_t port) : port_(port) {}

  // The verdict on one whole request.
  WebVerdict Judge(const WebRequestFacts& request, const std::set<std::string>& allowed) const;

  // The content type's media type, lower case, without parameters or blanks.
  static std::string MediaType(const std::string& contentType);
  // Whether origin has the form scheme://host[:port] an origin header can carry (not "null").
  static bool WellFormedOrigin(const std::string& origin);

 private:
  bool HostAllowed(const std::optional<std::string>& host) const;

  std::uint16_t port_;
};

// The endpoint's paths.
inline constexpr char kWebAccessPath[] = "/v1/access";
inline constexpr char kWebPrintersPath[] = "/v1/printers";
inline constexpr char kWebJobsPath[] = "/v1/jobs";
inline constexpr char kWebEventsPath[] = "/v1/events";
inline constexpr char kWebClientPath[] = "/v1/quillaven.js";

}  // namespace quillaven
