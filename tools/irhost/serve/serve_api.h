// The web page's server, short of the network: a request as the HTTP layer
// read it goes in, the response comes out. Every request passes the same
// gate first (the Host and Origin must be the server's own, the token must
// be the one printed in the URL), then one handler per route reads the
// served file's snapshot or changes the file through the plug-in. No
// request names a file: the one file is given when the server starts,
// imports come as uploaded bytes and exports go back as text.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_SERVE_API_H_
#define TARVEX_TOOLS_IRHOST_SERVE_SERVE_API_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "serve/serve_plugin.h"
#include "serve/served_file.h"
#include "serve/undo_copies.h"

struct HttpRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // the path and query: "/api/code?remote=0&command=1"
  std::string host;    // the Host header; "" when there is none
  std::string origin;  // the Origin header; "" when there is none
  std::string token;   // the X-Irhost-Token header; "" when there is none
  // The name of a header the gate reads that came more than once ("Host"),
  // or "": which of two Hosts a proxy or a browser took is not known.
  std::string repeated;
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  // When set, the body is made in pieces: each call puts the next piece in
  // *piece and returns whether more follow. The HTTP layer sends them as
  // they come, so that a long answer never lies whole in memory.
  std::function<bool(std::string* piece)> stream;
};

// A route's answer: `value` as JSON (bytes of names that are not UTF-8
// shown as U+FFFD), and a refusal, {"error": message}, which the page shows.
HttpResponse jsonResponse(const nlohmann::json& value, int status = 200);
HttpResponse refuse(int status, const std::string& message);

// The answer to a Play: 200 where the plug-in sent it, 503 while the
// transceiver is busy, 500 where the send failed, with what the plug-in
// said, and as the error `busy` (for 503, where given) or the plug-in's words.
HttpResponse playAnswer(const PlayReport& report, const std::string& busy = "");
// Why a Play through the remote `name` of a place the plug-in never finds
// it at (an earlier remote of the file has the name: it finds that one) is
// refused.
HttpResponse refuseShadowedRemote(const std::string& name);

// The most bytes a request's body may have: an import's uploaded files
// (base64 in JSON), or any other request's JSON.
constexpr size_t kMaxImportBodyBytes = 24 * 1024 * 1024;
constexpr size_t kMaxBodyBytes = 64 * 1024;
// The limit for a request to `target`.
size_t bodyLimitFor(const std::string& target);
// The answer to a request whose body is over its limit.
HttpResponse tooLarge();

// The name of the header that carries the token.
constexpr char kTokenHeader[] = "X-Irhost-Token";

struct ServeConfig {
  std::string file;   // the served remote file, as given
  std::string token;  // the secret of the URL
  uint16_t port = 0;  // the port the server listens on, for the Host and Origin checks
  bool asRemotes = false;  // --as remotes: the file is a remote file, whatever else it could be
  // Called whenever the page itself is asked for with the token.
  std::function<void()> pageOpened = nullptr;
};

class LearnSessions;

class ServeApi {
 public:
  ServeApi(ServeConfig config, ServePlugin* plugin);
  ~ServeApi();

  // The gate alone, for a request whose body is not read yet: the refusal,
  // or nullopt when the request may go on.
  std::optional<HttpResponse> admit(const HttpRequest& request) const;

  // Answers one request, gate included. Never throws; a request of any
  // bytes gets an answer (400 for what cannot be read).
  HttpResponse handle(const HttpRequest& request);

  // The page's URL with its token.
  std::string url() const;
  // A page that sends the browser on to url(), for a file that only this
  // user can read.
  std::string openingPage() const;

 private:
  HttpResponse route(const HttpRequest& request);

  ServeConfig config_;
  ServePlugin* plugin_;
  ServedFile file_;
  UndoCopies undo_;
  // A learn of the page's: the tab that asked for it (a name the page keeps
  // for the tab's life, reloads included), where its code goes, and, once
  // it ended, how.
  struct TabLearn {
    uint64_t id = 0;  // the plug-in's count of the learn
    std::string tab;
    std::string remote;
    std::string command;
    bool replace = false;  // the command's codes all replaced by the one caught
    long codeIndex = -1;   // else, from 0, the one code of the command it replaces
    std::string replaced;  // that code as the command held it when the learn began
    bool cancelled = false;  // the tab gave it up: whatever it catches is thrown away
    bool ended = false;      // its end was taken from the plug-in
    LearnState::Phase phase = LearnState::kWaiting;
    std::string code;   // kCaught
    std::string error;  // kFailed
  };
  // Takes the end of the plug-in's learn, when it ended, into results_ for
  // its tab (or throws it away when it was cancelled), and clears it from
  // the plug-in. Called with learnMutex_ held.
  void collectLearnLocked();

  std::mutex learnMutex_;
  TabLearn learn_;  // the plug-in's last learn
  // The ended learns that their tabs have not taken yet, a few at most:
  // a code caught in one tab waits there whatever other tabs learn.
  std::map<std::string, TabLearn> results_;
  KeyPresses presses_;
  // The page's learning of whole remotes and its identify (learn_sessions.h).
  std::unique_ptr<LearnSessions> sessions_;
};

// A token of `bytes` random bytes from the system's random source, in hex.
// Empty when the source cannot be read.
std::string newToken(size_t bytes = 24);

#endif  // TARVEX_TOOLS_IRHOST_SERVE_SERVE_API_H_
