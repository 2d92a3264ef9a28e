// The HTTP layer of `irhost serve`: a server on the loopback address that
// reads each request (header first: a request the gate refuses is answered
// before its body is read, and a body over its limit is refused), hands it
// to the ServeApi and writes the answer, a streamed one in chunks. Built on
// Boost.Beast and Boost.Asio, on one thread of its own.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_HTTP_SERVER_H_
#define TARVEX_TOOLS_IRHOST_SERVE_HTTP_SERVER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "serve/serve_api.h"

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on 127.0.0.1 at `port` (0: a free port the system picks).
  // False with the reason in *error.
  bool listen(uint16_t port, std::string* error);
  // The port listened on.
  uint16_t port() const;

  // Answers requests with `api` until stop() is called, or with
  // `untilInterrupted` until the process is asked to end (Ctrl+C, or the
  // system's request to terminate), so that the caller can clean up after
  // it. `api` must live until then.
  void run(ServeApi* api, bool untilInterrupted = false);
  // Ends run() soon; callable from any thread.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

#endif  // TARVEX_TOOLS_IRHOST_SERVE_HTTP_SERVER_H_
