// WebServer over Boost.Beast and Asio: one io_context on the server's thread, a listener for
// each loopback address, a connection object for each client, kept in the order they began to
// wait so the longest waiting one makes room at the limit.
#include "endpoint/web_server.h"
#include "endpoint/listen_address.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "interfaces/exception.h"

namespace quillaven {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The headers a preflight allows, as the contract names them.
inline constexpr char kAllowedMethods[] = "GET, POST, DELETE";
inline constexpr char kAllowedHeaders[] =
    "Content-Type, Quillaven-Printer, Quillaven-Name, Quillaven-Copies, Idempotency-Key, "
    "Last-Event-ID";

std::string ErrorJson(const std::string& reason) {
  std::string escaped;
  for (const char c : reason) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "{\"error\":\"" + escaped + "\"}";
}

WebPeer PeerOf(ConnectionOwners::Owner owner) {
  switch (owner) {
    case ConnectionOwners::Owner::kThisUser:
      return WebPeer::kThisUser;
    case ConnectionOwners::Owner::kOtherUser:
      return WebPeer::kOtherUser;
    case ConnectionOwners::Owner::kUnknown:
      break;
  }
  return WebPeer::kUnknown;
}

using RequestParser = http::request_parser<http::string_body>;

// A parser for one request, within the server's bounds.
void Bound(RequestParser& parser, const WebServerOptions& options) {
  parser.header_limit(static_cast<std::uint32_t>(options.maxHeader));
  parser.body_limit(options.maxBody);
}

// A body announced larger than the bound is refused before any of it is read.
bool AnnouncedTooLarge(const RequestParser& parser, const WebServerOptions& options) {
  const auto length = parser.content_length();
  return length && *length > options.maxBody;
}

// The refusal a parser's error comes to (status and reason); none when the client went before
// its request was whole, and there is no one to answer.
std::optional<std::pair<int, std::string>> RefusalOf(beast::error_code error) {
  if (error == http::error::header_limit) return std::pair{431, std::string("headers too large")};
  if (error == http::error::body_limit) return std::pair{413, std::string("body too large")};
  if (error.category() == http::make_error_code(http::error::bad_method).category() &&
      error != http::error::end_of_stream && error != http::error::partial_message &&
      error != http::error::need_more)
    return std::pair{400, std::string("malformed request")};
  return std::nullopt;
}

// The parsed message as the handler sees it: header names in lower case, the target split at "?".
WebRequest RequestOf(const http::request<http::string_body>& message) {
  WebRequest request;
  request.method = std::string(message.method_string());
  const std::string target(message.target());
  const auto question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string::npos) request.query = target.substr(question + 1);
  for (const auto& field : message) {
    std::string name(field.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    request.headers.emplace(std::move(name), std::string(field.value()));
  }
  request.body = message.body();
  return request;
}

// What the rules look at in request, sent by peer; sets the request's origin.
WebRequestFacts FactsOf(WebRequest& request, WebPeer peer) {
  WebRequestFacts facts;
  facts.method = request.method;
  facts.path = request.path;
  facts.peer = peer;
  const auto header = [&](const char* name) -> std::optional<std::string> {
    const auto found = request.headers.find(name);
    if (found == request.headers.end()) return std::nullopt;
    return found->second;
  };
  facts.host = header("host");
  facts.origin = header("origin");
  facts.contentType = header("content-type");
  facts.asksPreflight = request.headers.count("access-control-request-method") > 0;
  request.origin = facts.origin.value_or(std::string());
  return facts;
}

}  // namespace

std::string WebRequest::Header(const std::string& name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

void WebStream::Send(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (gone_) return;
  if (sink_)
    sink_(text);
  else
    early_.push_back(text);
}

bool WebStream::Gone() const {
  std::lock_guard lock(mutex_);
  return gone_;
}

void WebStream::Attach(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
  for (const auto& text : early_) sink_(text);
  early_.clear();
}

void WebStream::Detach() {
  std::lock_guard lock(mutex_);
  gone_ = true;
  sink_ = nullptr;
}

WebAnswer WebAnswer::Json(int status, std::string body) {
  return {status, {{"Content-Type", "application/json"}}, std::move(body), nullptr};
}

class WebServer::State : public std::enable_shared_from_this<WebServer::State> {
 public:
  class Connection;

  State(const WebServerOptions& options, const ConnectionOwners& owners, WebHandler& handler,
        std::function<std::set<std::string>()> allowed, std::function<void(const std::string&)> log)
      : options_(options),
        owners_(owners),
        handler_(handler),
        allowed_(std::move(allowed)),
        log_(std::move(log)) {}

  void Listen();
  void Run() {
    thread_ = std::thread([this] { io_.run(); });
  }
  // Once stopped, the connections are closed and what they wait for is run out, so none of them
  // outlives the server's state.
  void Stop();

  std::uint16_t port_ = 0;
  const WebServerOptions options_;
  const ConnectionOwners& owners_;
  WebHandler& handler_;
  std::function<std::set<std::string>()> allowed_;
  std::function<void(const std::string&)> log_;
  asio::io_context io_;
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors_;
  std::list<std::weak_ptr<Connection>> connections_;
  std::thread thread_;
  std::atomic<bool> stopped_{false};

  void Refused(const std::string& reason, const std::string& origin) {
    log_(kWebRefused + reason + " (origin " + (origin.empty() ? "none" : origin) + ")");
  }

 private:
  void Accept(tcp::acceptor& acceptor);
  void Admit(tcp::socket socket);
  bool MakeRoom();
};

class WebServer::State::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<State> state, tcp::socket socket)
      : keep_(std::move(state)), state_(*keep_), stream_(std::move(socket)) {}

  // Reads its requests; ends are its two ends, for the question of who sent them.
  void Begin(ConnectionOwners::Ends ends) {
    ends_ = std::move(ends);
    ReadRequest();
  }
  // Whether it waits for a whole request, and since when.
  bool Waiting() const { return waiting_; }
  std::chrono::steady_clock::time_point WaitingSince() const { return since_; }
  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }
  // Closed to make room for a new connection.
  void Drop() {
    state_.Refused("too many connections; the one waiting longest closed", std::string());
    Close();
  }

 private:
  void ReadRequest();
  void HeaderRead(beast::error_code error);
  void RequestRead(beast::error_code error);
  void Judge();
  void Answer(WebAnswer answer, bool close);
  void Stream(const WebAnswer& answer);
  void WriteNext();
  void Refuse(int status, const std::string& reason, bool close);
  // A read that did not give a whole request: the bound passed, or the client went.
  void ReadFailed(beast::error_code error);

  std::shared_ptr<State> keep_;  // the server's state outlives its connections
  State& state_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  ConnectionOwners::Ends ends_;
  std::optional<WebPeer> peer_;  // asked once, when the first request's head has come
  bool waiting_ = false;
  bool answering_ = false;
  std::chrono::steady_clock::time_point since_;
  // An answer that goes on: its stream, what waits to be written, whether a write runs.
  std::shared_ptr<WebStream> stream_out_;
  std::deque<std::string> pending_;
  bool writing_ = false;
  char ignored_[512];
};

void WebServer::State::Connection::ReadRequest() {
  if (state_.stopped_) return Close();
  parser_.emplace();
  Bound(*parser_, state_.options_);
  waiting_ = true;
  since_ = std::chrono::steady_clock::now();
  stream_.expires_after(state_.options_.requestBound);
  http::async_read_header(stream_, buffer_, *parser_,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            self->HeaderRead(error);
                          });
}

void WebServer::State::Connection::ReadFailed(beast::error_code error) {
  waiting_ = false;
  if (error == beast::error::timeout)
    state_.Refused("no whole request within the bound", std::string());
  else if (const auto refusal = RefusalOf(error))
    return Refuse(refusal->first, refusal->second, true);
  // Otherwise the client went before its request was whole: there is no one to answer.
  Close();
}

void WebServer::State::Connection::HeaderRead(beast::error_code error) {
  if (error) return ReadFailed(error);
  // The sender's user is asked once it has sent, while it waits for the answer: a system may name
  // a connection's process only once that process has used it (Wine does, and not before its
  // first send or receive).
  if (!peer_) {
    std::string who;
    peer_ = PeerOf(state_.owners_.OwnerOf(ends_, who));
  }
  if (AnnouncedTooLarge(*parser_, state_.options_)) {
    waiting_ = false;
    return Refuse(413, "body too large", true);
  }
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     self->RequestRead(error);
                   });
}

void WebServer::State::Connection::RequestRead(beast::error_code error) {
  if (error) return ReadFailed(error);
  waiting_ = false;
  stream_.expires_never();
  Judge();
}

void WebServer::State::Connection::Judge() {
  const auto& message = parser_->get();
  WebRequest request = RequestOf(message);
  const WebRequestFacts facts = FactsOf(request, peer_.value_or(WebPeer::kUnknown));
  const WebVerdict verdict = WebRules(state_.port_).Judge(facts, state_.allowed_());

  if (verdict.kind == WebVerdict::Kind::kRefuse) {
    state_.Refused(verdict.reason, request.origin);
    // A refused request ends its connection: nothing more is taken from that client on it.
    return Answer(WebAnswer::Json(verdict.status, ErrorJson(verdict.reason)), true);
  }
  if (verdict.kind == WebVerdict::Kind::kPreflight) {
    WebAnswer answer{204, {}, {}, nullptr};
    answer.headers = {{"Access-Control-Allow-Origin", request.origin},
                      {"Vary", "Origin"},
                      {"Access-Control-Allow-Methods", kAllowedMethods},
                      {"Access-Control-Allow-Headers", kAllowedHeaders},
                      {"Access-Control-Allow-Private-Network", "true"}};
    return Answer(std::move(answer), !message.keep_alive());
  }
  const bool close = !message.keep_alive();
  const bool anyOrigin = request.path == kWebClientPath;
  answering_ = true;
  state_.handler_.Handle(request, [self = shared_from_this(), close, anyOrigin,
                                   origin = request.origin](WebAnswer answer) {
    // The answer goes back on the server's thread; a server stopped meanwhile takes none.
    if (self->state_.stopped_) return;
    asio::post(self->stream_.get_executor(),
               [self, close, anyOrigin, origin, answer = std::move(answer)]() mutable {
                 if (anyOrigin) {
                   answer.headers.emplace_back("Access-Control-Allow-Origin", "*");
                 } else {
                   answer.headers.emplace_back("Access-Control-Allow-Origin", origin);
                   answer.headers.emplace_back("Vary", "Origin");
                 }
                 self->answering_ = false;
                 self->Answer(std::move(answer), close);
               });
  });
}

void WebServer::State::Connection::Refuse(int status, const std::string& reason, bool close) {
  state_.Refused(reason, std::string());
  Answer(WebAnswer::Json(status, ErrorJson(reason)), close);
}

void WebServer::State::Connection::Answer(WebAnswer answer, bool close) {
  if (answer.stream) return Stream(answer);
  auto response = std::make_shared<http::response<http::string_body>>();
  response->version(11);
  response->result(static_cast<unsigned>(answer.status));
  for (auto& [name, value] : answer.headers) response->set(name, value);
  response->body() = std::move(answer.body);
  response->keep_alive(!close);
  response->prepare_payload();
  // The answer is written within the same bound as a request is read: a client that reads
  // nothing does not hold the connection.
  stream_.expires_after(state_.options_.requestBound);
  http::async_write(
      stream_, *response,
      [self = shared_from_this(), response, close](beast::error_code error, std::size_t) {
        if (error || close) return self->Close();
        self->ReadRequest();
      });
}

void WebServer::State::Stop() {
  if (stopped_.exchange(true)) return;
  io_.stop();
  if (thread_.joinable()) thread_.join();
  beast::error_code ignored;
  for (auto& acceptor : acceptors_) acceptor->close(ignored);
  for (const auto& weak : connections_)
    if (const auto connection = weak.lock()) connection->Close();
  io_.restart();
  io_.poll();
}

// The head goes first, then each text the stream sends, one write at a time; the connection ends
// with the client, which is read (and what it sends dropped) only to learn that it went.
void WebServer::State::Connection::Stream(const WebAnswer& answer) {
  std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " OK\r\n";
  for (const auto& [name, value] : answer.headers) head += name + ": " + value + "\r\n";
  head += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
  stream_out_ = answer.stream;
  stream_.expires_never();
  pending_.push_back(std::move(head));
  WriteNext();
  auto executor = stream_.get_executor();
  std::weak_ptr<Connection> weak = shared_from_this();
  stream_out_->Attach([weak, executor](const std::string& text) {
    asio::post(executor, [weak, text] {
      if (const auto self = weak.lock()) {
        self->pending_.push_back(text);
        self->WriteNext();
      }
    });
  });
  auto self = shared_from_this();
  stream_.async_read_some(asio::buffer(ignored_), [self](beast::error_code error, std::size_t) {
    // Anything the client sends on a stream ends it: it has gone, or speaks out of turn.
    (void)error;
    self->stream_out_->Detach();
    self->Close();
  });
}

void WebServer::State::Connection::WriteNext() {
  if (writing_ || pending_.empty()) return;
  writing_ = true;
  asio::async_write(stream_, asio::buffer(pending_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      self->writing_ = false;
                      self->pending_.pop_front();
                      if (error) {
                        self->stream_out_->Detach();
                        return self->Close();
                      }
                      self->WriteNext();
                    });
}

void WebServer::State::Listen() {
  const asio::ip::address addresses[] = {asio::ip::make_address("127.0.0.1"),
                                         asio::ip::make_address("::1")};
  for (const auto& address : addresses) {
    auto acceptor = std::make_unique<tcp::acceptor>(io_);
    beast::error_code error;
    const tcp::endpoint where(address, port_ ? port_ : options_.port);
    acceptor->open(where.protocol(), error);
    if (!error && address.is_v6()) acceptor->set_option(asio::ip::v6_only(true), error);
    // A start right after a crash listens again, though the crashed run's connections linger.
    if (!error && ListenAddressReused())
      acceptor->set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor->bind(where, error);
    if (!error) acceptor->listen(asio::socket_base::max_listen_connections, error);
    if (error) {
      if (address.is_v4())
        throw ESocketError("Web pages: cannot listen on 127.0.0.1:" +
                           std::to_string(options_.port) + ": " + error.message());
      log_(kWebNoIpv6 + error.message());
      continue;
    }
    if (!port_) port_ = acceptor->local_endpoint().port();
    Accept(*acceptor);
    acceptors_.push_back(std::move(acceptor));
  }
}

void WebServer::State::Accept(tcp::acceptor& acceptor) {
  acceptor.async_accept([this, &acceptor](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) Admit(std::move(socket));
    Accept(acceptor);
  });
}

// The connection that has waited longest without a whole request is closed; false when every
// connection is busy being answered.
bool WebServer::State::MakeRoom() {
  connections_.remove_if([](const std::weak_ptr<Connection>& c) { return c.expired(); });
  if (connections_.size() < options_.maxConnections) return true;
  std::shared_ptr<Connection> oldest;
  for (const auto& weak : connections_) {
    const auto connection = weak.lock();
    if (connection && connection->Waiting() &&
        (!oldest || connection->WaitingSince() < oldest->WaitingSince()))
      oldest = connection;
  }
  if (!oldest) return false;
  oldest->Drop();
  connections_.remove_if(
      [&](const std::weak_ptr<Connection>& c) { return c.expired() || c.lock() == oldest; });
  return true;
}

void WebServer::State::Admit(tcp::socket socket) {
  beast::error_code error;
  const auto client = socket.remote_endpoint(error);
  const auto server = error ? tcp::endpoint() : socket.local_endpoint(error);
  if (error) return;
  if (!MakeRoom()) {
    Refused("too many connections", std::string());
    socket.close(error);
    return;
  }
  auto connection = std::make_shared<Connection>(shared_from_this(), std::move(socket));
  connections_.push_back(connection);
  connection->Begin(
      {client.address().to_string(), client.port(), server.address().to_string(), server.port()});
}

WebServer::WebServer(const WebServerOptions& options, const ConnectionOwners& owners,
                     WebHandler& handler, std::function<std::set<std::string>()> allowed,
                     std::function<void(const std::string&)> log)
    : state_(
          std::make_shared<State>(options, owners, handler, std::move(allowed), std::move(log))) {}

WebServer::~WebServer() { Stop(); }

void WebServer::Start() {
  state_->Listen();
  state_->Run();
}

std::uint16_t WebServer::Port() const { return state_->port_; }

// The bytes go through the parser as a connection's reads give them to it, header first; what
// ends before a whole request is one the server would go on waiting for.
WebReading WebServer::Read(const std::string& bytes, const WebServerOptions& options, WebPeer peer,
                           const std::set<std::string>& allowed) {
  WebReading reading;
  RequestParser parser;
  Bound(parser, options);
  parser.eager(false);
  const auto refuse = [&](int status, std::string reason) {
    reading.verdict = {WebVerdict::Kind::kRefuse, status, std::move(reason)};
    return reading;
  };
  std::size_t used = 0;
  beast::error_code error;
  while (!parser.is_done()) {
    const bool headerDone = parser.is_header_done();
    const std::size_t taken =
        parser.put(asio::buffer(bytes.data() + used, bytes.size() - used), error);
    used += taken;
    if (error) break;
    if (!headerDone && parser.is_header_done()) {
      if (AnnouncedTooLarge(parser, options)) return refuse(413, "body too large");
      parser.eager(true);
      continue;
    }
    if (taken == 0) break;
  }
  if (const auto refusal = RefusalOf(error)) return refuse(refusal->first, refusal->second);
  if (!parser.is_done()) {
    reading.whole = false;
    return refuse(0, "no whole request");
  }
  reading.request = RequestOf(parser.get());
  const WebRequestFacts facts = FactsOf(reading.request, peer);
  reading.verdict = WebRules(options.port).Judge(facts, allowed);
  return reading;
}

void WebServer::Stop() { state_->Stop(); }

}  // namespace quillaven
