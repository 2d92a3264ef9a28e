// The page's learning of a whole remote and its "which key is this?", on
// the server: one of each per tab of the page, named by the tab. A session
// walks a list of key names as irhost learn-remote does, with its checks,
// its sentences and its save (saveLearnedCommand, through the plug-in), each
// key saved as soon as it is caught; the page shows where it is and answers
// its questions. The plug-in learns one code at a time, so the tabs' learns
// take turns; a learn the page gives up (stop, pause, cancel) runs out its
// time in the plug-in, and what it catches is thrown away.
#ifndef TARVEX_TOOLS_IRHOST_SERVE_LEARN_SESSIONS_H_
#define TARVEX_TOOLS_IRHOST_SERVE_LEARN_SESSIONS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "files/file_kind.h"
#include "serve/serve_api.h"
#include "serve/serve_plugin.h"

class LearnSessions {
 public:
  // `file` is the served file, a remote file whatever else it could be
  // where `asRemotes` (serve's --as remotes); `presses` counts the page's
  // plays of each key (shared with the page's other Play); `saved` is
  // called after each key saved, for the server to take the file as its
  // own save.
  LearnSessions(std::string file, bool asRemotes, ServePlugin* plugin, KeyPresses* presses,
                std::function<void()> saved);
  ~LearnSessions();
  LearnSessions(const LearnSessions&) = delete;
  LearnSessions& operator=(const LearnSessions&) = delete;

  // Takes the end of a learn of a session's (or an identify's) that ended
  // since the last request and goes on with it: the key's checks, its
  // save, the next key's learn; and starts a learn that waited for the
  // plug-in. Called before every request is answered, so that a key
  // pressed just before its tab was closed or reloaded is saved all the
  // same, at the next request of any page.
  void advance();

  // The answer to a request for /api/learn-remote... or /api/identify...,
  // whose gate was passed; nullopt for any other path. `queryTab` is the
  // tab a GET names in its query (a POST names it in its body).
  std::optional<HttpResponse> route(const HttpRequest& request, const std::string& path,
                                    const std::string& queryTab);

 private:
  struct Session;
  struct Identify;
  struct Tab;
  // The learn of the plug-in's that is ours, while it runs.
  struct Flight {
    uint64_t id = 0;
    std::string tab;
    bool identify = false;
    bool abandoned = false;  // given up: whatever it catches is thrown away
  };

  Tab& tab(const std::string& name);
  Tab* findTab(const std::string& name);
  // Starts the plug-in learn that a session or an identify waits for, the
  // longest waiting first; one at a time.
  void startWaiting();
  // Whether the learn in flight is the session's (or the identify's) of
  // `tab`, and not given up.
  bool flying(const std::string& tab, bool identify) const;
  // Gives up the learn `tab` has in flight (if any).
  void abandon(const std::string& tab, bool identify);
  void deliver(const Flight& flight, const LearnState& ended);

  // The walk of a session, as learn-remote walks its list.
  void caughtFirst(Session* session, const std::string& code);
  void checkedSame(Session* session, const std::string& code);
  void caughtSecond(Session* session, const std::string& again);
  void save(Session* session, const std::string& code);
  void moveTo(Session* session, size_t key);
  void identified(Identify* identify, const std::string& code);

  HttpResponse sessionRoute(const std::string& action, const std::string& tab,
                            const nlohmann::json& body);
  HttpResponse sessionAnswer(const std::string& tab);
  HttpResponse identifyAnswer(const std::string& tab);

  // What the file is read as: null to find its kind, or a remote file.
  const FileKind* servedAs() const { return asRemotes_ ? &remotesKind_ : nullptr; }

  std::string file_;
  std::string fileName_;
  bool asRemotes_;
  FileKind remotesKind_ = FileKind::kRemotes;
  ServePlugin* plugin_;
  KeyPresses* presses_;
  std::function<void()> saved_;
  std::map<std::string, std::unique_ptr<Tab>> tabs_;
  std::optional<Flight> flight_;
  uint64_t clock_ = 0;  // counts the asks: who waits longest, which tab was used last
};

#endif  // TARVEX_TOOLS_IRHOST_SERVE_LEARN_SESSIONS_H_
