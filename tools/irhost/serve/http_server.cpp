// The HTTP layer: one connection object per client, each reading a
// request's header, then its body within the limit for its route, then
// writing the answer; connections idle or slow for longer than a time
// limit are closed. When every place is taken, a new connection takes the
// place of the one that has waited longest for a header: connections that
// hold back their header cannot keep the page's own requests out.
#include "serve/http_server.h"

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// How long a client may take over a request's header (the page's come in
// one piece; idle connections between requests end after it too), over
// its body or over reading the answer, and how many may be connected.
constexpr std::chrono::seconds kHeaderTime{10};
// How long a client may take over a request, and how many may be connected.
constexpr std::chrono::seconds kRequestTime{60};
// accept() compares the running count with this before it makes a Connection: with 64 open, the
// next client's socket is closed without an HTTP answer.
constexpr int kMaxConnections = 64;
constexpr unsigned kMaxHeaderBytes = 16 * 1024;

// The headers of every answer: nothing cached (answers hold the file),
// no other site's frame, no referrer that would carry the token away, and
// nothing but the page's own files run.
void setCommonHeaders(http::fields& fields, const std::string& contentType) {
  fields.set(http::field::server, "irhost");
  fields.set(http::field::content_type, contentType);
  fields.set(http::field::cache_control, "no-store");
  fields.set("X-Content-Type-Options", "nosniff");
  fields.set("X-Frame-Options", "DENY");
  fields.set("Referrer-Policy", "no-referrer");
  fields.set("Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
             "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, ServeApi* api, std::atomic<int>* count)
      : stream_(std::move(socket)), api_(api), count_(count) {
    ++*count_;
  }
  ~Connection() { --*count_; }

  void start() { readHeader(); }

  // Whether the connection waits for a request's header, and since when.
  // A connection that never had a request let in waits as a stranger.
  bool waitingForHeader(std::chrono::steady_clock::time_point* since, bool* stranger) const {
    *since = waitingSince_;
    *stranger = !admittedOnce_;
    return waiting_;
  }

  // Ends the connection to make room for another.
  void evict() {
    waiting_ = false;
    close();
  }

 private:
  void readHeader() {
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    // The largest limit until the header says which route the body is for:
    // a declared length over it would end the header's read unanswered.
    parser_->body_limit(kMaxImportBodyBytes);
    stream_.expires_after(kHeaderTime);
    waiting_ = true;
    waitingSince_ = std::chrono::steady_clock::now();
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              self->waiting_ = false;
                              self->onHeader(ec);
                            });
  }

  HttpRequest requestOf(const http::request<http::string_body>& message) {
    HttpRequest request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    request.host = std::string(message[http::field::host]);
    request.origin = std::string(message[http::field::origin]);
    request.token = std::string(message[kTokenHeader]);
    for (http::field field : {http::field::host, http::field::origin}) {
      if (message.count(field) > 1) request.repeated = std::string(http::to_string(field));
    }
    if (message.count(kTokenHeader) > 1) request.repeated = kTokenHeader;
    return request;
  }

  void onHeader(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      keepAlive_ = false;
      return write(tooLarge());
    }
    if (ec) return close();
    const http::request<http::string_body>& message = parser_->get();
    keepAlive_ = message.keep_alive();
    version_ = message.version();
    head_ = message.method() == http::verb::head;
    HttpRequest request = requestOf(message);
    std::optional<HttpResponse> refused = api_->admit(request);
    if (refused) {
      // Its body is not read: the connection ends with the answer.
      keepAlive_ = false;
      return write(std::move(*refused));
    }
    admittedOnce_ = true;
    stream_.expires_after(kRequestTime);
    size_t limit = bodyLimitFor(request.target);
    boost::optional<uint64_t> declared = parser_->content_length();
    if (declared && *declared > limit) {
      keepAlive_ = false;
      return write(tooLarge());
    }
    parser_->body_limit(limit);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                       self->onRequest(ec);
                     });
  }

  void onRequest(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      keepAlive_ = false;
      return write(tooLarge());
    }
    if (ec) return close();
    http::request<http::string_body> message = parser_->release();
    HttpRequest request = requestOf(message);
    request.body = std::move(message.body());
    write(api_->handle(request));
  }

  void write(HttpResponse response) {
    stream_.expires_after(kRequestTime);
    if (response.stream && !head_) return writeStream(std::move(response));
    // async_write keeps a reference to the message, so the handler shares its ownership until the
    // write is done.
    auto message = std::make_shared<http::response<http::string_body>>(
        static_cast<http::status>(response.status), version_);
    setCommonHeaders(*message, response.contentType);
    message->keep_alive(keepAlive_);
    if (head_) {
      message->content_length(response.body.size());
    } else {
      message->body() = std::move(response.body);
      message->prepare_payload();
    }
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message](beast::error_code ec, size_t) {
                        self->afterAnswer(ec);
                      });
  }

  // The header, then a chunk for each piece the stream function makes, then the last chunk. The
  // function, header and serializer are members because they are used across several handlers.
  void writeStream(HttpResponse response) {
    stream_response_ = std::move(response.stream);
    header_ = std::make_shared<http::response<http::empty_body>>(
        static_cast<http::status>(response.status), version_);
    setCommonHeaders(*header_, response.contentType);
    header_->keep_alive(keepAlive_);
    header_->chunked(true);
    serializer_ = std::make_shared<http::response_serializer<http::empty_body>>(*header_);
    http::async_write_header(stream_, *serializer_,
                             [self = shared_from_this()](beast::error_code ec, size_t) {
                               if (ec) return self->close();
                               self->nextChunk();
                             });
  }

  void nextChunk() {
    piece_.clear();
    bool more = stream_response_(&piece_);
    stream_.expires_after(kRequestTime);
    // A chunk of length 0 would end the body for the client, so an empty piece is not sent: the
    // function is asked again, or the body ended.
    if (piece_.empty()) {
      if (more) return nextChunk();
      return lastChunk();
    }
    // The chunk refers to the bytes of piece_, which therefore stays untouched until the handler
    // calls nextChunk again.
    net::async_write(stream_, http::make_chunk(net::buffer(piece_)),
                     [self = shared_from_this(), more](beast::error_code ec, size_t) {
                       if (ec) return self->close();
                       if (more) return self->nextChunk();
                       self->lastChunk();
                     });
  }

  void lastChunk() {
    net::async_write(stream_, http::make_chunk_last(),
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                       // Frees what the function holds, such as the file snapshot of /api/all,
                       // before the connection waits for its next request.
                       self->stream_response_ = nullptr;
                       self->afterAnswer(ec);
                     });
  }

  void afterAnswer(beast::error_code ec) {
    if (ec || !keepAlive_) return close();
    readHeader();
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  ServeApi* api_;
  std::atomic<int>* count_;
  bool waiting_ = false;
  bool admittedOnce_ = false;
  std::chrono::steady_clock::time_point waitingSince_;
  bool keepAlive_ = false;
  bool head_ = false;
  unsigned version_ = 11;
  std::function<bool(std::string*)> stream_response_;
  std::shared_ptr<http::response<http::empty_body>> header_;
  std::shared_ptr<http::response_serializer<http::empty_body>> serializer_;
  std::string piece_;
};

}  // namespace

// Every handler runs on the one thread of run(): the accept handler may
// end another connection directly.
struct HttpServer::State {
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  std::atomic<int> connections{0};
  std::vector<std::weak_ptr<Connection>> live;
  ServeApi* api = nullptr;

  // Ends the connection that has waited longest for a header, strangers
  // (never a request let in) before the page's idle ones. False when every
  // connection is busy with a request that was let in.
  bool makeRoom() {
    std::shared_ptr<Connection> oldest;
    std::chrono::steady_clock::time_point oldestSince;
    bool oldestStranger = false;
    for (const std::weak_ptr<Connection>& weak : live) {
      std::shared_ptr<Connection> connection = weak.lock();
      std::chrono::steady_clock::time_point since;
      bool stranger = false;
      if (connection == nullptr || !connection->waitingForHeader(&since, &stranger)) continue;
      if (oldest == nullptr || (stranger && !oldestStranger) ||
          (stranger == oldestStranger && since < oldestSince)) {
        oldest = connection;
        oldestSince = since;
        oldestStranger = stranger;
      }
    }
    if (oldest == nullptr) return false;
    oldest->evict();
    return true;
  }

  void accept() {
    acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
      if (!ec) {
        // The ended connections' entries go, so that the list stays short.
        live.erase(std::remove_if(live.begin(), live.end(),
                                  [](const std::weak_ptr<Connection>& c) { return c.expired(); }),
                   live.end());
        if (connections.load() >= kMaxConnections && !makeRoom()) {
          beast::error_code ignored;
          socket.close(ignored);
        } else {
          auto connection = std::make_shared<Connection>(std::move(socket), api, &connections);
          live.push_back(connection);
          connection->start();
        }
      }
      accept();
    });
  }
};

HttpServer::HttpServer() : state_(std::make_unique<State>()) {}

HttpServer::~HttpServer() = default;

// Each step runs when those before it succeeded, so ec keeps the first failure for the message.
// The acceptor is then closed again, which lets a later call open it.
bool HttpServer::listen(uint16_t port, std::string* error) {
  beast::error_code ec;
  tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
  tcp::acceptor& acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // On Windows a second server could take the same port without this.
#ifdef _WIN32
  if (!ec) {
    acceptor.set_option(net::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true),
                        ec);
  }
#endif
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    *error = "cannot listen on 127.0.0.1 port " + std::to_string(port) + ": " + ec.message();
    beast::error_code ignored;
    acceptor.close(ignored);
    return false;
  }
  return true;
}

// Asked of the system, so that it gives the port picked when listen() was given 0; 0 if there is
// no endpoint.
uint16_t HttpServer::port() const {
  beast::error_code ec;
  return state_->acceptor.local_endpoint(ec).port();
}

void HttpServer::run(ServeApi* api, bool untilInterrupted) {
  state_->api = api;
  state_->accept();
  net::signal_set signals(state_->io);
  if (untilInterrupted) {
    signals.add(SIGINT);
    signals.add(SIGTERM);
    signals.async_wait([state = state_.get()](const beast::error_code& ec, int) {
      if (ec) return;
      beast::error_code ignored;
      state->acceptor.close(ignored);
      state->io.stop();
    });
  }
  state_->io.run();
}

void HttpServer::stop() {
  // Posted, so that the acceptor is closed in run()'s thread. Answers being written are cut off,
  // as io.stop() does not wait for them.
  net::post(state_->io, [state = state_.get()] {
    beast::error_code ignored;
    state->acceptor.close(ignored);
    state->io.stop();
  });
}
