// The page's air-conditioner form, on the server: the families and the
// settings each takes, a code made from settings (drawn before it is sent
// or saved), sent through a remote's transceiver, or saved as a command.
// A code is made from the family's own starting state, or from the bytes of
// a press the page read (a learned code's), so that what the press holds
// and no setting names stays as the remote had it.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_AIRCON_ROUTES_H_
#define TARVEX_TOOLS_IRHOST_SERVE_AIRCON_ROUTES_H_

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "files/file_edits.h"
#include "files/stored_remotes.h"
#include "serve/serve_api.h"
#include "serve/serve_plugin.h"

// The families as the form offers them: each with what sends it, its bytes
// of state, and its settings (words, or a range from lo to hi in steps of
// step, or a button sent as a message of its own), in the family's order.
nlohmann::json airConFamiliesJson();

// The air conditioner's state that a code sends, for the code's view: its
// family, its settings as [name, value] pairs, the same as encode takes them
// ("power=on mode=cool"), its bytes in hex, and the line decode gives it.
// Null for a code that is no family's.
nlohmann::json airConOfCode(const std::string& text);

// What the routes need of the server they are part of, for the request at
// hand: its answers and refusals, the body's parts, the page's snapshot of
// the file, the code's view, and the one save every change goes through.
struct AirConServer {
  ServePlugin* plugin = nullptr;
  std::string file;                       // the served file, as given
  const StoredRemotes* remotes = nullptr;  // the snapshot the page shows
  std::function<HttpResponse(const nlohmann::json&, int status)> answer;
  std::function<HttpResponse(int status, const std::string& message)> refuse;
  // The body's text or whole number `key`; false when it is missing or of
  // another kind, with the refusal kept for refused().
  std::function<bool(const char* key, std::string* value)> text;
  std::function<bool(const char* key, size_t* value)> number;
  std::function<bool(const char* key)> flag;
  std::function<bool(const char* key)> has;
  // The remote (and with needCommand, the command) the body names in the
  // version of the file the page shows; false with the refusal kept.
  std::function<bool(size_t* remote, size_t* command, bool needCommand)> fromPage;
  std::function<HttpResponse()> refused;  // the refusal kept last
  std::function<nlohmann::json(const std::string& code)> codeView;  // as /api/code gives it
  std::function<HttpResponse(const StoredRemotes& changed, const EditResult& result)> save;
};

// Answers a POST to /api/aircon/...: encode (the code of a setting, to draw
// it), play (sent through a remote's transceiver in the place of one of its
// commands, the file left as it is) and save (kept as a command). 404 for
// another path.
HttpResponse airConPost(const std::string& path, AirConServer& server);

#endif  // TARVEX_TOOLS_IRHOST_SERVE_AIRCON_ROUTES_H_
