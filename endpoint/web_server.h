// WebServer: HTTP/1.1 on 127.0.0.1 and [::1], on a thread of its own: reads each request within
// its bounds, judges it by WebRules, answers preflights and refusals itself and hands the rest to
// a WebHandler, whose answer it writes back to the connection.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "endpoint/web_rules.h"
#include "interfaces/connection_owners.h"

namespace quillaven {

// A served request, whole. Header names are in lower case.
struct WebRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // after "?", without it
  std::map<std::string, std::string> headers;
  std::string body;
  std::string origin;  // the Origin header; empty when there is none
  std::string Header(const std::string& name) const;
};

// The body of an answer that goes on (Server-Sent Events): what the handler sends reaches the
// connection in order, until the client goes. Safe from any thread.
class WebStream {
 public:
  // Sends text on; nothing once the client has gone.
  void Send(const std::string& text);
  // Whether the client has gone (or the server stopped): nothing sent reaches it any more.
  bool Gone() const;

  // For the server: where sent text goes, and that the client went.
  void Attach(std::function<void(const std::string&)> sink);
  void Detach();

 private:
  mutable std::mutex mutex_;
  std::function<void(const std::string&)> sink_;
  std::vector<std::string> early_;  // sent before the server attached
  bool gone_ = false;
};

// An answer: status, the headers beyond those the server adds (Content-Length, CORS), body.
struct WebAnswer {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Set for an answer whose body goes on (text/event-stream): the head and body are written,
  // then what the stream sends, until the client goes; the connection is not kept for another
  // request.
  std::shared_ptr<WebStream> stream;
  // The answer's JSON body with its content type.
  static WebAnswer Json(int status, std::string body);
};

// Answers the requests the rules let through.
class WebHandler {
 public:
  virtual ~WebHandler() = default;
  // Called on the server's thread; answer may be called once, from any thread, at any later time.
  virtual void Handle(const WebRequest& request, std::function<void(WebAnswer)> answer) = 0;
};

// The server's bounds; tests make them smaller and take any free port.
struct WebServerOptions {
  std::uint16_t port = kWebPort;  // 0: a free port, the same on both addresses
  std::size_t maxBody = std::size_t{64} << 20;
  std::size_t maxHeader = std::size_t{16} << 10;
  std::size_t maxConnections = 64;
  std::chrono::milliseconds requestBound{10000};  // for a whole request, from the first byte wait
};

// What one connection's first request comes to, read from bytes without a connection by the
// server's own parser, bounds and rules.
struct WebReading {
  // kRefuse: the answer the server gives itself (status and reason); kPreflight: answered by the
  // server too; kServe: request goes on to the handler.
  WebVerdict verdict;
  WebRequest request;  // as far as it was read; whole for kServe and kPreflight
  bool whole = true;   // false: the bytes end before a whole request, and the server waits on
};

// Logged for each refusal, with the reason and the origin ("none" without one).
inline constexpr char kWebRefused[] = "Web request refused: ";
// Logged when [::1] cannot be listened on (a system without IPv6); 127.0.0.1 still serves.
inline constexpr char kWebNoIpv6[] = "Web pages: cannot listen on [::1]: ";

class WebServer {
 public:
  // allowed gives the origins the user allowed, from any thread; log takes each run-log line,
  // from the server's thread.
  WebServer(const WebServerOptions& options, const ConnectionOwners& owners, WebHandler& handler,
            std::function<std::set<std::string>()> allowed,
            std::function<void(const std::string&)> log);
  // Stops first.
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens and starts the server's thread. Throws ESocketError when 127.0.0.1 cannot be
  // listened on (the port taken, say).
  void Start();
  // The port listened on; 0 before Start.
  std::uint16_t Port() const;
  // Closes every connection and the listeners and waits for the thread; answers given later are
  // dropped.
  void Stop();

  // bytes read and judged as the server reads and judges a connection's first request from peer,
  // with options' bounds and port and the origins allowed; nothing is logged or answered.
  static WebReading Read(const std::string& bytes, const WebServerOptions& options, WebPeer peer,
                         const std::set<std::string>& allowed);

 private:
  class State;
  std::shared_ptr<State> state_;
};

}  // namespace quillaven
