// The page's server without a browser: its gate, its reading routes on a
// copy of the example file, and its changes made through the real plug-in
// module and the simulated transceiver beside the test, which must leave the
// file exactly as the plug-in's save writes the changed remotes. Then the
// HTTP layer once over the loopback address, and the name rule of the edits
// held to a load and a save for every byte value.
#include "serve/serve_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "codes/code_description.h"
#include "codes/encode_code.h"
#include "console.h"
#include "files/file_change.h"
#include "files/file_edits.h"
#include "os/host_os.h"
#include "plugin/session.h"
#include "transfer/name_rules.h"
#include "irsignal/pronto.h"
#include "serve/code_view.h"
#include "serve/http_server.h"
#include "serve/serve_os.h"
#include "serve/serve_plugin.h"
#include "serve/undo_copies.h"
#include "support/test_files.h"

using json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// ServeApi gets this token in its config and get sends it back, so a request built by get carries
// the right one. The gate test's wrong token changes one character and keeps all 32, so its length
// alone cannot give it away.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
// Nothing listens on this port: the fixture calls ServeApi::handle directly, and the number only
// has to agree between the config and the Host and Origin that get and post build.
constexpr uint16_t kPort = 8123;

// The simulated transceiver reads its settings from the environment when
// the plug-in loads it: the example file sends through two transceivers.
void simulatorSettings() {
  // Each setting is overwritten, so that values from the shell that runs the tests do not reach
  // the simulator. TARVEX_SIM_LOG is in this list as well, so its own value must be set after the
  // loop.
  for (const char* name : {"TARVEX_SIM_CONFIG", "TARVEX_SIM_LOG", "TARVEX_SIM_LEARN_QUEUE",
                           "TARVEX_SIM_TRANSMIT_FAIL", "TARVEX_SIM_LEARN_FAIL"}) {
    host::setEnv(name, "");
  }
  host::setEnv("TARVEX_SIM_DEVICES", "Tarvex,Tarvex-2");
  host::setEnv("TARVEX_SIM_LOG", "off");
}

// One module for the whole test program, as the server holds one.
ModulePlugin& plugin() {
  // Made on the first call and never deleted, so the module stays open until the program ends and
  // every test shares it. The settings have to be in the environment before open. The check is an
  // EXPECT because an ASSERT cannot be used in a function that returns a value.
  static ModulePlugin* module = [] {
    simulatorSettings();
    auto* made = new ModulePlugin(GlobalOptions{});
    EXPECT_TRUE(made->open());
    return made;
  }();
  return *module;
}

// Gives a request that passes the gate as it stands, with the token in its own field and no
// Origin. Tests of a refusal start from it and spoil one thing.
HttpRequest get(const std::string& target) {
  HttpRequest request;
  request.method = "GET";
  request.target = target;
  request.host = "127.0.0.1:" + std::to_string(kPort);
  request.token = kToken;
  return request;
}

// Adds to get what a change from the page carries: its own Origin and a JSON body. A test that
// needs a body which is not JSON must replace request.body afterwards.
HttpRequest post(const std::string& target, const json& body) {
  HttpRequest request = get(target);
  request.method = "POST";
  request.origin = "http://127.0.0.1:" + std::to_string(kPort);
  request.body = body.dump();
  return request;
}

// parse throws on text that is not JSON, which fails the test, so each use also checks that the
// answer is JSON, refusals included.
json bodyOf(const HttpResponse& response) { return json::parse(response.body); }

class ServeApiTest : public ::testing::Test {
 protected:
  // Also called by the edit test between its cases, so it must be fit to run again on the same
  // object: it writes the example anew over file_ and replaces api_.
  void SetUp() override {
    std::string example = readFile(sourceFile("examples/living-room.remotes"));
    ASSERT_FALSE(example.empty()) << "TARVEX_SOURCE_DIR must name the source tree";
    file_ = folder_.file("living-room.remotes");
    writeFile(file_, example);
    api_ = std::make_unique<ServeApi>(ServeConfig{file_, kToken, kPort}, &plugin());
  }

  HttpResponse ask(const HttpRequest& request) { return api_->handle(request); }
  std::string version() { return bodyOf(ask(get("/api/file")))["version"].get<std::string>(); }

  // What the page is given of remote `remote` (and its command `command`),
  // as a change names it: its name, its place and its fingerprint.
  static json shownAs(ServeApi& api, const std::string& remote, const std::string& command = "") {
    json file = bodyOf(api.handle(get("/api/file")));
    for (const json& r : file["remotes"]) {
      if (r["name"] != remote) continue;
      json out = {{"remote", remote}, {"remotePlace", r["index"]}};
      if (command.empty()) {
        out["fingerprint"] = r["fingerprint"];
        return out;
      }
      json page = bodyOf(api.handle(
          get("/api/commands?limit=2000&remote=" + std::to_string(r["index"].get<int>()))));
      for (const json& c : page["commands"]) {
        if (c["name"] != command) continue;
        out["command"] = command;
        out["commandPlace"] = c["index"];
        out["fingerprint"] = c["fingerprint"];
        return out;
      }
    }
    ADD_FAILURE() << "the page shows no " << remote << " " << command;
    return json::object();
  }
  json shownAs(const std::string& remote, const std::string& command = "") {
    return shownAs(*api_, remote, command);
  }
  // `shown` with `more` added.
  static json with(json shown, const json& more) {
    for (const auto& [key, value] : more.items()) shown[key] = value;
    return shown;
  }

  // What the plug-in's save writes for the file changed by `edit`.
  std::string savedAfter(const std::function<void(StoredRemotes*)>& edit) {
    // Works from the file's present content and writes nothing. Call it before the request that
    // makes the change, or the edit would be applied a second time to the result.
    StoredRemotes model = readStoredRemotes(readFile(file_));
    edit(&model);
    return writeStoredRemotes(model);
  }

  // Declared first and so destroyed last: api_ is gone before the folder that holds its file.
  TempFolder folder_;
  std::string file_;
  std::unique_ptr<ServeApi> api_;
};

TEST_F(ServeApiTest, GateRefusesWhatIsNotThePagesOwn) {
  struct Case {
    const char* what;
    std::function<void(HttpRequest*)> change;
    int status;
  };
  const std::string port = std::to_string(kPort);
  const std::vector<Case> cases = {
      {"the page's own request", [](HttpRequest*) {}, 200},
      {"localhost", [&](HttpRequest* r) { r->host = "LOCALHOST:" + port; }, 200},
      {"the token in the query", [](HttpRequest* r) {
         r->token.clear();
         r->target += std::string("?token=") + kToken;
       }, 200},
      {"its own origin", [&](HttpRequest* r) { r->origin = "http://localhost:" + port; }, 200},
      {"no token", [](HttpRequest* r) { r->token.clear(); }, 403},
      {"a wrong token", [](HttpRequest* r) { r->token[5] = 'x'; }, 403},
      {"a token cut short", [](HttpRequest* r) { r->token.pop_back(); }, 403},
      {"no Host", [](HttpRequest* r) { r->host.clear(); }, 403},
      {"another site's name", [&](HttpRequest* r) { r->host = "attacker.example:" + port; }, 403},
      {"another port", [](HttpRequest* r) { r->host = "127.0.0.1:80"; }, 403},
      {"no port", [](HttpRequest* r) { r->host = "127.0.0.1"; }, 403},
      {"two Host headers", [](HttpRequest* r) { r->repeated = "Host"; }, 400},
      {"another site's page", [](HttpRequest* r) { r->origin = "http://attacker.example"; }, 403},
      {"a page of no site", [](HttpRequest* r) { r->origin = "null"; }, 403},
      {"a page of another port",
       [](HttpRequest* r) { r->origin = "http://127.0.0.1:9"; }, 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest request = get("/api/file");
    c.change(&request);
    EXPECT_EQ(ask(request).status, c.status);
  }
  // The page itself needs the token too.
  HttpRequest bare = get("/");
  bare.token.clear();
  EXPECT_EQ(ask(bare).status, 403);
  HttpResponse page = ask(get(std::string("/?token=") + kToken));
  EXPECT_EQ(page.status, 200);
  EXPECT_THAT(page.body, HasSubstr(std::string("content=\"") + kToken + "\""));
  // Its scripts and style hold nothing of the file: a module's imports,
  // which the browser asks for without the token, are served; the other
  // routes are not, and another site still gets nothing.
  for (const char* asset : {"/page.js", "/lists.js", "/page.css"}) {
    SCOPED_TRACE(asset);
    HttpRequest script = get(asset);
    script.token.clear();
    EXPECT_EQ(ask(script).status, 200);
    script.origin = "http://attacker.example";
    EXPECT_EQ(ask(script).status, 403);
  }
  for (const char* other : {"/index.html", "/api/version", "/nothing.js"}) {
    SCOPED_TRACE(other);
    HttpRequest request = get(other);
    request.token.clear();
    EXPECT_EQ(ask(request).status, 403);
  }
}

// Browsers leave HTTP's own port out of the Host and the Origin.
TEST_F(ServeApiTest, OnPort80TheHostWithoutItsPortIsTheServersOwn) {
  ServeApi api({file_, kToken, 80}, &plugin());
  struct Case {
    const char* host;
    const char* origin;
    int status;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1", "", 200},           {"localhost", "http://localhost", 200},
      {"127.0.0.1:80", "", 200},        {"127.0.0.1", "http://127.0.0.1", 200},
      {"127.0.0.1:8080", "", 403},      {"127.0.0.1", "http://127.0.0.1:8080", 403},
      {"attacker.example", "", 403},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.origin);
    HttpRequest request = get("/api/file");
    request.host = c.host;
    request.origin = c.origin;
    EXPECT_EQ(api.handle(request).status, c.status);
  }
}

TEST_F(ServeApiTest, ReadingRoutesShowTheFileAsThePluginReadsIt) {
  json file = bodyOf(ask(get("/api/file")));
  ASSERT_EQ(file["remotes"].size(), 3u);
  EXPECT_EQ(file["remotes"][2]["name"], "TV");
  EXPECT_EQ(file["remotes"][2]["transceiver"], "Tarvex-2");
  EXPECT_EQ(file["commands"], 13);
  EXPECT_EQ(file["transceivers"].size(), 8u);
  EXPECT_EQ(file["transceivers"][1], "Tarvex-2");
  EXPECT_EQ(file["importLimit"], kMaxImportBodyBytes);

  json page = bodyOf(ask(get("/api/commands?remote=0&offset=3&limit=10")));
  EXPECT_EQ(page["total"], 5);
  ASSERT_EQ(page["commands"].size(), 2u);
  EXPECT_EQ(page["commands"][1]["name"], "WatchTV");
  EXPECT_EQ(page["commands"][1]["codes"].size(), 2u);
  EXPECT_EQ(page["commands"][1]["codes"][1]["protocol"], "NEC1 D=122 S=133 F=88");
  EXPECT_EQ(bodyOf(ask(get("/api/commands?remote=0&limit=1&find=Mute")))["found"], 3);
  EXPECT_EQ(bodyOf(ask(get("/api/commands?remote=0&limit=1&find=mute")))["found"], -1);

  json found = bodyOf(ask(get("/api/search?q=F%3D84")));
  ASSERT_EQ(found["total"], 1);
  EXPECT_EQ(found["matches"][0]["name"], "WatchTV");
  EXPECT_EQ(bodyOf(ask(get("/api/search?q=power")))["total"], 3);

  json code = bodyOf(ask(get("/api/code?remote=0&command=0")));
  EXPECT_EQ(code["message"], "NEC1 D=122 S=133 F=29");
  EXPECT_EQ(code["once"].size(), 68u);
  EXPECT_EQ(code["repeat"].size(), 4u);
  std::vector<std::string> labels;
  for (const json& field : code["fields"]) labels.push_back(field["label"]);
  EXPECT_THAT(labels, ElementsAre("D=122", "S=133", "F=29"));
  // D's eight bits, each a mark and a space, right after the lead-in.
  EXPECT_EQ(code["fields"][0]["first"], 2);
  EXPECT_EQ(code["fields"][0]["last"], 17);
  EXPECT_EQ(ask(get("/api/code?remote=0&command=9")).status, 404);
  EXPECT_EQ(ask(get("/api/commands?remote=x")).status, 400);

  json exported = bodyOf(ask(get("/api/export?format=pronto&remote=2")));
  EXPECT_EQ(exported["filename"], "TV.txt");
  EXPECT_THAT(exported["text"].get<std::string>(), HasSubstr("ChannelUp 0000 006D"));
  EXPECT_EQ(ask(get("/api/export?format=flipper")).status, 400);  // one remote: which?

  json check = bodyOf(ask(get("/api/check")));
  EXPECT_THAT(check["summary"].get<std::string>(), HasSubstr("every line comes back as written"));
}

// The page reads a code as list, learn and decode read it: a capture with
// a stray pulse before its frame, which decoding the whole would call
// unknown, is named, with its fields over its bits after the pulse.
TEST_F(ServeApiTest, ThePageNamesACaptureAsLearnNamesIt) {
  irsignal::Signal nec;
  ASSERT_TRUE(irsignal::encode({irsignal::Protocol::kNec1, {4, 251, 8}}, &nec));
  irsignal::Signal capture;
  capture.carrierHz = 38000;
  capture.once = {400, 30000};
  capture.once.insert(capture.once.end(), nec.once.begin(), nec.once.end());
  std::string code;
  ASSERT_TRUE(irsignal::signalToPronto(capture, &code));
  writeFile(file_, "Den 0 0\r\nOn " + code + "\r\n\r\n");
  json row = bodyOf(ask(get("/api/commands?remote=0")));
  EXPECT_THAT(row["commands"][0]["codes"][0]["protocol"].get<std::string>(),
              HasSubstr("NEC1 D=4 S=251 F=8"));
  json view = bodyOf(ask(get("/api/code?remote=0&command=0")));
  EXPECT_TRUE(view["known"].get<bool>());
  EXPECT_EQ(view["message"], "NEC1 D=4 S=251 F=8");
  EXPECT_THAT(view["decode"].get<std::string>(), HasSubstr("a stray pulse set aside"));
  ASSERT_EQ(view["fields"].size(), 3u);
  EXPECT_EQ(view["fields"][0]["label"], "D=4");
  EXPECT_EQ(view["fields"][0]["first"], 4);  // after the pulse and the lead-in
}

TEST_F(ServeApiTest, TheWholeFileIsStreamedALineAnObject) {
  HttpResponse response = ask(get("/api/all"));
  ASSERT_TRUE(response.stream);
  std::string text;
  // The return value says whether another call is due, and the call that returns false may still
  // deliver text, so the piece is added before the loop ends. Pieces are joined first and cut into
  // lines afterwards, so a piece need not end at a line's end.
  for (bool more = true; more;) {
    std::string piece;
    more = response.stream(&piece);
    text += piece;
  }
  std::vector<json> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    lines.push_back(json::parse(text.substr(at, end - at)));
    at = end + 1;
  }
  // One line for the file, one for each of 3 remotes and one for each of 13 commands. A remote's
  // commands follow its own line directly, so lines[2] is already the first command of Receiver.
  ASSERT_EQ(lines.size(), 1u + 3u + 13u);
  EXPECT_EQ(lines[0]["commands"], 13);
  EXPECT_EQ(lines[1]["remote"]["name"], "Receiver");
  EXPECT_EQ(lines[2]["name"], "Power");
  EXPECT_EQ(lines.back()["name"], "InputHDMI1");
  EXPECT_EQ(lines.back()["remote"], 2);
}

// Each edit is saved as the model says, and says what the command of the
// same name says.
TEST_F(ServeApiTest, EachEditIsSavedThroughThePluginAsTheModelSays) {
  struct Case {
    const char* what;
    const char* route;
    std::string remote;
    std::string command;  // "" for an edit of the remote
    json body;
    std::function<void(StoredRemotes*)> edit;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"rename a command", "/api/rename", "Player", "Pause", {{"name", "Hold"}},
       [](StoredRemotes* m) { m->remotes[1].commands[2].name = "Hold"; },
       "Renamed the command Pause of Player to Hold"},
      {"rename a remote", "/api/rename", "TV", "", {{"name", "Telly"}},
       [](StoredRemotes* m) { m->remotes[2].name = "Telly"; }, "Renamed the remote TV to Telly"},
      {"delete a command", "/api/delete", "Receiver", "WatchTV", json::object(),
       [](StoredRemotes* m) { m->remotes[0].commands.erase(m->remotes[0].commands.begin() + 4); },
       "Deleted the command WatchTV of Receiver"},
      {"delete one code of a command", "/api/delete", "Receiver", "WatchTV", {{"code", 0}},
       [](StoredRemotes* m) {
         std::vector<std::string>& codes = m->remotes[0].commands[4].codes;
         codes.erase(codes.begin());
       },
       "Deleted code 1 of the command WatchTV of Receiver"},
      {"delete a remote", "/api/delete", "Player", "", json::object(),
       [](StoredRemotes* m) { m->remotes.erase(m->remotes.begin() + 1); },
       "Deleted the remote Player and its 4 commands"},
      {"move a command to another remote", "/api/move", "Receiver", "Mute", {{"to", "Player"}},
       [](StoredRemotes* m) {
         m->remotes[1].commands.push_back(m->remotes[0].commands[3]);
         m->remotes[0].commands.erase(m->remotes[0].commands.begin() + 3);
       },
       "Moved the command Mute of Receiver to Player"},
      {"move a command up", "/api/move", "Receiver", "Mute", {{"position", 2}},
       [](StoredRemotes* m) { std::swap(m->remotes[0].commands[2], m->remotes[0].commands[3]); },
       "Moved the command Mute of Receiver to place 3"},
      {"move a command within its remote", "/api/move", "Receiver", "Mute", {{"position", 0}},
       [](StoredRemotes* m) {
         std::rotate(m->remotes[0].commands.begin(), m->remotes[0].commands.begin() + 3,
                     m->remotes[0].commands.begin() + 4);
       },
       "Moved the command Mute of Receiver to place 1"},
      {"move a remote", "/api/move", "Receiver", "", {{"position", 1}},
       [](StoredRemotes* m) { std::swap(m->remotes[0], m->remotes[1]); },
       "Moved the remote Receiver to place 2"},
      {"copy a command to another remote", "/api/copy", "Receiver", "Mute", {{"to", "TV"}},
       [](StoredRemotes* m) { m->remotes[2].commands.push_back(m->remotes[0].commands[3]); },
       "Copied the command Mute of Receiver to TV"},
      {"duplicate a command under another name", "/api/copy", "TV", "Power",
       {{"to", "TV"}, {"name", "PowerToo"}},
       [](StoredRemotes* m) {
         m->remotes[2].commands.push_back(m->remotes[2].commands[0]);
         m->remotes[2].commands.back().name = "PowerToo";
       },
       "Copied the command Power of TV to TV as PowerToo"},
      {"set a device number", "/api/device", "Player", "", {{"device", 2}},
       [](StoredRemotes* m) { m->remotes[1].device = 2; },
       "Player sends through Tarvex-2 (device number 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string expected = savedAfter(c.edit);
    json body = with(shownAs(c.remote, c.command), c.body);
    body["version"] = version();
    HttpResponse response = ask(post(c.route, body));
    EXPECT_EQ(response.status, 200) << response.body;
    EXPECT_EQ(readFile(file_), expected);
    EXPECT_EQ(bodyOf(response)["said"], std::string(c.said) + " in living-room.remotes");
  }
}

// The page names what a change acts on as it showed it. Another tab (or
// program) changes the file while a dialog is open: the change acts on
// the thing the dialog was opened for, at its new place, never on whatever
// now stands at its old one (tab A deletes VolumeUp while tab B asks
// "Delete Mute?": Mute goes, not WatchTV).
TEST_F(ServeApiTest, AChangeActsOnWhatThePageShowedWhereverItStandsNow) {
  struct Case {
    const char* what;
    const char* route;
    std::string remote;
    std::string command;
    json body;
    std::function<void(StoredRemotes*)> edit;  // on the file after the other tab's change
  };
  auto at = [](StoredRemotes* m, const std::string& remote, const std::string& command) {
    StoredRemote& r = m->remotes[static_cast<size_t>(m->find(remote))];
    for (size_t c = 0; c < r.commands.size(); ++c) {
      if (r.commands[c].name == command) return std::make_pair(&r, c);
    }
    ADD_FAILURE() << "no " << remote << " " << command;
    return std::make_pair(&r, size_t{0});
  };
  const std::vector<Case> afterVolumeUpWent = {
      {"delete a command", "/api/delete", "Receiver", "Mute", json::object(),
       [&](StoredRemotes* m) {
         auto [r, c] = at(m, "Receiver", "Mute");
         r->commands.erase(r->commands.begin() + static_cast<long>(c));
       }},
      {"rename a command", "/api/rename", "Receiver", "Mute", {{"name", "Quiet"}},
       [&](StoredRemotes* m) { at(m, "Receiver", "Mute").first->commands[2].name = "Quiet"; }},
      {"move a command", "/api/move", "Receiver", "Mute", {{"to", "Player"}},
       [&](StoredRemotes* m) {
         auto [r, c] = at(m, "Receiver", "Mute");
         m->remotes[1].commands.push_back(r->commands[c]);
         r->commands.erase(r->commands.begin() + static_cast<long>(c));
       }},
      {"copy a command", "/api/copy", "Receiver", "Mute", {{"to", "TV"}},
       [&](StoredRemotes* m) {
         auto [r, c] = at(m, "Receiver", "Mute");
         m->remotes[2].commands.push_back(r->commands[c]);
       }},
      {"delete a code", "/api/delete", "Receiver", "WatchTV", {{"code", 1}},
       [&](StoredRemotes* m) {
         auto [r, c] = at(m, "Receiver", "WatchTV");
         r->commands[c].codes.pop_back();
       }},
  };
  const std::vector<Case> afterReceiverWent = {
      {"rename a remote", "/api/rename", "Player", "", {{"name", "DVD"}},
       [](StoredRemotes* m) { m->remotes[0].name = "DVD"; }},
      {"set a device number", "/api/device", "Player", "", {{"device", 2}},
       [](StoredRemotes* m) { m->remotes[0].device = 2; }},
      {"delete a remote", "/api/delete", "Player", "", json::object(),
       [](StoredRemotes* m) { m->remotes.erase(m->remotes.begin()); }},
  };
  for (const auto& [others, group] :
       {std::make_pair(shownAs("Receiver", "VolumeUp"), &afterVolumeUpWent),
        std::make_pair(shownAs("Receiver"), &afterReceiverWent)}) {
    for (const Case& c : *group) {
      SCOPED_TRACE(c.what);
      SetUp();
      json shownInB = with(shownAs(c.remote, c.command), c.body);
      shownInB["version"] = version();
      HttpResponse inA = ask(post("/api/delete", others));
      ASSERT_EQ(inA.status, 200) << inA.body;
      std::string expected = savedAfter(c.edit);
      HttpResponse inB = ask(post(c.route, shownInB));
      EXPECT_EQ(inB.status, 200) << inB.body;
      EXPECT_EQ(readFile(file_), expected);
    }
  }
}

// When the thing a change names is gone, or holds something else now, the
// change is refused with what became of it, and nothing changes.
TEST_F(ServeApiTest, AChangeIsRefusedWhenWhatThePageShowedIsGoneOrChanged) {
  struct Case {
    const char* what;
    const char* route;
    std::string remote;
    std::string command;
    json body;
    std::function<void(StoredRemotes*)> meanwhile;  // another program's edit
    const char* said;
  };
  const std::vector<Case> cases = {
      {"a deleted command", "/api/delete", "Receiver", "Mute", json::object(),
       [](StoredRemotes* m) { m->remotes[0].commands.erase(m->remotes[0].commands.begin() + 3); },
       "Receiver has no command Mute now"},
      {"a renamed command", "/api/rename", "Receiver", "Mute", {{"name", "Quiet"}},
       [](StoredRemotes* m) { m->remotes[0].commands[3].name = "Silence"; },
       "Receiver has no command Mute now"},
      {"a command learned anew", "/api/delete", "Receiver", "WatchTV", {{"code", 1}},
       [](StoredRemotes* m) { m->remotes[0].commands[4].codes.pop_back(); },
       "WatchTV of Receiver changed since the page showed it"},
      {"a remote that got a command", "/api/delete", "Player", "", json::object(),
       [](StoredRemotes* m) { m->remotes[1].commands.push_back({"Eject", {"0000 006D 0000 0001 0010 0020"}, 0, {}}); },
       "Player changed since the page showed it"},
      {"a renamed remote", "/api/device", "Player", "", {{"device", 2}},
       [](StoredRemotes* m) { m->remotes[1].name = "DVD"; }, "the file has no remote Player now"},
      {"a remote to move into that is gone", "/api/move", "Receiver", "Mute", {{"to", "Player"}},
       [](StoredRemotes* m) { m->remotes.erase(m->remotes.begin() + 1); },
       "the file has no remote Player now"},
      {"a new place in another version", "/api/move", "Receiver", "Mute", {{"position", 0}},
       [](StoredRemotes* m) { m->remotes[2].name = "Telly"; },
       "the file changed since the page showed it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    json body = with(shownAs(c.remote, c.command), c.body);
    body["version"] = version();
    StoredRemotes model = readStoredRemotes(readFile(file_));
    c.meanwhile(&model);
    std::string edited = writeStoredRemotes(model);
    writeFile(file_, edited);
    HttpResponse refused = ask(post(c.route, body));
    EXPECT_EQ(refused.status, 409) << refused.body;
    EXPECT_THAT(bodyOf(refused)["error"].get<std::string>(), HasSubstr(c.said));
    EXPECT_EQ(readFile(file_), edited);
  }
}

// An edit that leaves the file as it was says so, and nothing is saved: a
// command "moved" to the remote it is in, a name given its own name, a
// device number the remote has.
TEST_F(ServeApiTest, AnEditThatChangesNothingSaysSoAndSavesNothing) {
  struct Case {
    const char* route;
    json body;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"/api/move", with(shownAs("Player", "Power"), {{"to", "Player"}}),
       "The command Power is in Player already"},
      {"/api/rename", with(shownAs("TV"), {{"name", "TV"}}), "The remote TV has that name already"},
      {"/api/device", with(shownAs("TV"), {{"device", 2}}), "TV has device number 2 already"},
  };
  std::string before = readFile(file_);
  host::PathState state;
  std::string reason;
  ASSERT_TRUE(host::pathState(file_, &state, &reason));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    json body = c.body;
    body["version"] = version();
    HttpResponse response = ask(post(c.route, body));
    EXPECT_EQ(response.status, 200) << response.body;
    EXPECT_FALSE(bodyOf(response)["changed"].get<bool>());
    EXPECT_EQ(bodyOf(response)["said"],
              std::string(c.said) + ": nothing changed in living-room.remotes");
  }
  host::PathState after;
  ASSERT_TRUE(host::pathState(file_, &after, &reason));
  EXPECT_EQ(readFile(file_), before);
  EXPECT_EQ(after.modified, state.modified);
}

TEST_F(ServeApiTest, ANewPlaceIsRefusedWhenTheFileIsNotWhatThePageShowed) {
  std::string shown = version();
  // Another program changes the file after the page showed it.
  std::string changed = readFile(file_) + "Extra 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n";
  writeFile(file_, changed);
  // A new place means a place in the list the page showed.
  HttpResponse stale =
      ask(post("/api/move", with(shownAs("Receiver"), {{"version", shown}, {"position", 2}})));
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(readFile(file_), changed);
  // The page asks again and sees the new version, with the new remote.
  json file = bodyOf(ask(get("/api/file")));
  EXPECT_NE(file["version"].get<std::string>(), shown);
  EXPECT_EQ(file["remotes"].size(), 4u);
}

// An edit that keeps the file's size and modification time, as a copy that
// keeps times does in place and a sync or a `sed -i; touch -r` does by
// rename: the poll sees a new version, an export sends the new content, a
// change made against the old version is refused and one against the new
// version is saved.
TEST_F(ServeApiTest, AnEditThatKeepsSizeAndTimeIsSeen) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    bool byRename;
  };
  for (const Case& c : {Case{"in place, its time set back", false},
                        Case{"replaced by rename, its time set back", true}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string shown = version();
    json receiver = shownAs("Receiver");
    std::string edited = readFile(file_);
    edited.replace(edited.find("\nMute "), 6, "\nMuta ");
    fs::file_time_type time = fs::last_write_time(file_);
    if (c.byRename) {
      std::string beside = file_ + ".new";
      writeFile(beside, edited);
      fs::last_write_time(beside, time);
      fs::rename(beside, file_);
    } else {
      writeFile(file_, edited);
      fs::last_write_time(file_, time);
    }
    ASSERT_EQ(fs::file_size(file_), readFile(sourceFile("examples/living-room.remotes")).size());
    ASSERT_EQ(fs::last_write_time(file_), time);

    json polled = bodyOf(ask(get("/api/version")));
    EXPECT_NE(polled["version"].get<std::string>(), shown);
    EXPECT_FALSE(polled["savedHere"].get<bool>());
    EXPECT_THAT(bodyOf(ask(get("/api/export?format=pronto&remote=0")))["text"].get<std::string>(),
                HasSubstr("\nMuta 0000"));
    HttpResponse stale = ask(post("/api/rename", with(receiver, {{"name", "Amp"}})));
    EXPECT_EQ(stale.status, 409) << stale.body;
    EXPECT_EQ(readFile(file_), edited);
    std::string expected = savedAfter([](StoredRemotes* m) { m->remotes[0].name = "Amp"; });
    HttpResponse saved = ask(post("/api/rename", with(shownAs("Receiver"), {{"name", "Amp"}})));
    EXPECT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(readFile(file_), expected);
    EXPECT_THAT(expected, HasSubstr("\nMuta 0000"));
    // The poll tells this save from one on disk.
    json after = bodyOf(ask(get("/api/version")));
    EXPECT_EQ(after["version"], bodyOf(saved)["version"]);
    EXPECT_TRUE(after["savedHere"].get<bool>());
  }
}

// Where the file system's times say nothing of an edit, the poll still sees
// it, after at most kRehashEvery, and no sooner hashes the bytes again.
TEST(ServedFile, BytesAreHashedAgainNowAndThenWhenTheStampSaysNothing) {
  TempFolder folder;
  std::string path = folder.file("f.remotes");
  writeFile(path, "A 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n");
  std::chrono::steady_clock::time_point now{};
  FileStamp same;
  same.exists = true;
  ServedFile file(path, [&] { return now; }, [&](const std::string&) { return same; });
  std::string first = file.current()->version;
  writeFile(path, "B 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n");
  now += kRehashEvery / 2;
  EXPECT_EQ(file.refresh(FileCheck::kStamp)->version, first);
  now += kRehashEvery;
  std::shared_ptr<const FileSnapshot> seen = file.refresh(FileCheck::kStamp);
  EXPECT_NE(seen->version, first);
  EXPECT_EQ(seen->remotes.remotes[0].name, "B");
  // A look at the content does not wait.
  writeFile(path, "C 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n");
  EXPECT_EQ(file.refresh(FileCheck::kContent)->remotes.remotes[0].name, "C");
}

// The plug-in of the test program, with another program's edit of the file
// just before each save: the race that the save's own check under the
// file's lock loses.
class RacingPlugin : public ServePlugin {
 public:
  explicit RacingPlugin(std::function<void()> edit) : edit_(std::move(edit)) {}
  PlayReport play(const std::string& file, const std::string& remote, const std::string& command,
                  int32_t repeats, int32_t press) override {
    return plugin().play(file, remote, command, repeats, press);
  }
  PluginOutcome startLearn(const std::string& command, std::string* error) override {
    return plugin().startLearn(command, error);
  }
  LearnState learnState() override { return plugin().learnState(); }
  void clearLearn() override { plugin().clearLearn(); }
  PluginOutcome save(const std::string& file, const ChangeBase& base, const NewFile& made,
                     std::string* error, const BeforeChange& before) override {
    edit_();
    return plugin().save(file, base, made, error, before);
  }
  PluginOutcome saveLearned(const std::string& file, const LearnedPlace& place,
                            const std::string& code, bool force, const FileKind* as,
                            bool* newRemote, std::string* error) override {
    return plugin().saveLearned(file, place, code, force, as, newRemote, error);
  }

 private:
  std::function<void()> edit_;
};

TEST_F(ServeApiTest, AChangeThatLosesTheRaceOnItsWayToTheDiskIsStale) {
  std::string edited = readFile(file_) + "Extra 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n";
  RacingPlugin racing([&] { writeFile(file_, edited); });
  ServeApi api({file_, kToken, kPort}, &racing);
  HttpResponse refused = api.handle(post("/api/rename", with(shownAs(api, "Receiver"), {{"name", "Amp"}})));
  EXPECT_EQ(refused.status, 409) << refused.body;
  EXPECT_THAT(bodyOf(refused)["error"].get<std::string>(), HasSubstr("changed on disk"));
  EXPECT_EQ(readFile(file_), edited);
  // The page's next look shows the file as the other program left it.
  EXPECT_EQ(bodyOf(api.handle(get("/api/file")))["remotes"].size(), 4u);
}

TEST_F(ServeApiTest, AFileWithLinesASaveWouldNotGiveBackNeedsForce) {
  // A setting line without a number: a save leaves it out.
  std::string odd = "Receiver 0 0\nDeviceNumber\nPower 0000 006D 0000 0001 0010 0020\n";
  writeFile(file_, odd);
  json body = with(shownAs("Receiver", "Power"), {{"name", "On"}});
  HttpResponse refused = ask(post("/api/rename", body));
  EXPECT_EQ(refused.status, 409);
  EXPECT_TRUE(bodyOf(refused)["needsForce"].get<bool>());
  EXPECT_EQ(readFile(file_), odd);
  body["force"] = true;
  std::string expected = savedAfter([](StoredRemotes* m) { m->remotes[0].commands[0].name = "On"; });
  EXPECT_EQ(ask(post("/api/rename", body)).status, 200);
  EXPECT_EQ(readFile(file_), expected);
  EXPECT_THAT(expected, Not(HasSubstr("DeviceNumber")));
}

TEST_F(ServeApiTest, BadBodiesAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    const char* route;
    std::string body;
    int status;
  };
  // F stands for the fingerprint of Receiver as the page was given it.
  const char* const rename = "/api/rename";
  const std::vector<Case> cases = {
      {"not JSON", rename, "{", 400},
      {"not an object", rename, "[1]", 400},
      {"no remote", rename, R"({"fingerprint":"F","name":"A"})", 400},
      {"a remote of a number", rename, R"({"remote":0,"fingerprint":"F","name":"A"})", 400},
      {"no fingerprint", rename, R"({"remote":"Receiver","name":"A"})", 400},
      {"a fingerprint of a number", rename, R"({"remote":"Receiver","fingerprint":1,"name":"A"})",
       400},
      {"an empty fingerprint", rename, R"({"remote":"Receiver","fingerprint":"","name":"A"})", 400},
      {"another fingerprint", rename,
       R"({"remote":"Receiver","fingerprint":"0123456789abcdef","name":"A"})", 409},
      {"no such remote", rename, R"({"remote":"Nothing","fingerprint":"F","name":"A"})", 409},
      {"a name of a number", rename, R"({"remote":"Receiver","fingerprint":"F","name":5})", 400},
      {"a name with a blank", rename, R"({"remote":"Receiver","fingerprint":"F","name":"A B"})",
       400},
      {"the name of another remote", rename,
       R"({"remote":"Receiver","fingerprint":"F","name":"TV"})", 400},
      {"a new place without a version", "/api/move",
       R"({"remote":"Receiver","fingerprint":"F","position":1})", 400},
      {"a made code of no Pronto", "/api/add",
       R"({"remote":"Receiver","command":"Night","code":"hello"})", 400},
      {"a made code no transceiver sends", "/api/add",
       R"({"remote":"Receiver","command":"Night","code":"0000 0001 0000 0001 0010 0020"})", 400},
  };
  std::string before = readFile(file_);
  std::string shown = shownAs("Receiver")["fingerprint"];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest request = post(c.route, json::object());
    request.body = c.body;
    size_t at = request.body.find("\"F\"");
    if (at != std::string::npos) request.body.replace(at + 1, 1, shown);
    HttpResponse response = ask(request);
    EXPECT_EQ(response.status, c.status) << response.body;
    EXPECT_TRUE(bodyOf(response).contains("error"));
  }
  EXPECT_EQ(readFile(file_), before);
  HttpRequest big = post("/api/rename", json::object());
  big.body.assign(kMaxBodyBytes + 1, ' ');
  EXPECT_EQ(ask(big).status, 413);
}

TEST_F(ServeApiTest, ImportShowsThePlanAndWritesOnlyWhenApplied) {
  std::string source = readFile(sourceFile("examples/Soundbar.ir"));
  std::string base64;
  {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    // Base64: three bytes make 24 bits, cut into four digits of six from the top, so "Man" becomes
    // "TWFu". The uint8_t casts matter where char is signed, as a byte over 127 would otherwise
    // set all the higher bits of n.
    for (; i + 2 < source.size(); i += 3) {
      uint32_t n = (uint8_t(source[i]) << 16) | (uint8_t(source[i + 1]) << 8) | uint8_t(source[i + 2]);
      for (int k = 18; k >= 0; k -= 6) base64 += kDigits[(n >> k) & 63];
    }
    // One byte left over gives two digits and two equals signs, "M" to "TQ=="; two bytes give
    // three digits and one, "Ma" to "TWE=".
    if (i < source.size()) {
      uint32_t n = uint8_t(source[i]) << 16;
      if (i + 1 < source.size()) n |= uint8_t(source[i + 1]) << 8;
      base64 += kDigits[(n >> 18) & 63];
      base64 += kDigits[(n >> 12) & 63];
      base64 += i + 1 < source.size() ? kDigits[(n >> 6) & 63] : '=';
      base64 += '=';
    }
  }
  std::string before = readFile(file_);
  // The innermost pairs make one object and the braces around it an array of one file. The name is
  // a full Windows path, of which the progress line must show only the last part.
  json body = {{"files", {{{"name", "C:\\Users\\me\\Soundbar.ir"}, {"data", base64}}}}};
  json plan = bodyOf(ask(post("/api/import", body)));
  EXPECT_THAT(plan["progress"], ElementsAre("Soundbar.ir: Flipper .ir, 1 remote, 6 codes"));
  EXPECT_FALSE(plan["saved"].get<bool>());
  EXPECT_EQ(readFile(file_), before);
  // The plan needed no version, as it writes nothing. Applying it changes the file, so the version
  // goes in with it.
  body["apply"] = true;
  body["version"] = version();
  json done = bodyOf(ask(post("/api/import", body)));
  EXPECT_TRUE(done["saved"].get<bool>()) << done.dump();
  EXPECT_THAT(readFile(file_), HasSubstr("\r\nSoundbar 0 0\r\n"));
  EXPECT_EQ(bodyOf(ask(get("/api/file")))["remotes"].size(), 4u);
}

TEST_F(ServeApiTest, ALearnKeepsThePluginBusyAndIsSavedOnlyWhenKept) {
  // The simulator hands out the queued code after a moment.
  std::string queue = folder_.file("queue.txt");
  const std::string code = "0000 006D 0000 0001 0010 0020";
  writeFile(queue, code + "\n");
  host::setEnv("TARVEX_SIM_LEARN_QUEUE", queue.c_str());
  host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "400");
  std::string before = readFile(file_);
  HttpResponse started = ask(post("/api/learn", {{"remote", "Receiver"}, {"command", "Night"}}));
  ASSERT_EQ(started.status, 200) << started.body;
  // Another operation on the plug-in meanwhile is answered at once.
  HttpResponse play = ask(post("/api/play", {{"remote", "Receiver"}, {"command", "Power"}}));
  EXPECT_EQ(play.status, 503);
  EXPECT_THAT(bodyOf(play)["error"].get<std::string>(), HasSubstr("busy"));
  json state;
  for (int i = 0; i < 200; ++i) {
    state = bodyOf(ask(get("/api/learn")));
    if (state["phase"] != "waiting") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  host::setEnv("TARVEX_SIM_LEARN_QUEUE", "");
  host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "");
  ASSERT_EQ(state["phase"], "caught") << state.dump();
  EXPECT_EQ(state["code"]["text"], code);
  EXPECT_EQ(readFile(file_), before) << "nothing is saved before it is kept";
  std::string expected = savedAfter([&](StoredRemotes* m) {
    m->remotes[0].commands.push_back({"Night", {code}, 0, {}});
  });
  HttpResponse kept = ask(post("/api/learn/keep", json::object()));
  EXPECT_EQ(kept.status, 200) << kept.body;
  EXPECT_EQ(readFile(file_), expected);
  EXPECT_EQ(ask(post("/api/learn/keep", json::object())).status, 409);  // kept once
}

// A command made in the page: its code from a protocol's numbers (as
// `irhost encode` makes it) or pasted, shown before it is saved, played
// through the transceiver its remote sends through, and saved; a new
// remote goes before the file's last block, whose transceiver a load opens.
TEST_F(ServeApiTest, ACommandIsMadeFromAProtocolOrAPastedCodeShownPlayedAndSaved) {
  json protocols = bodyOf(ask(get("/api/protocols")))["protocols"];
  auto nec = std::find_if(protocols.begin(), protocols.end(),
                          [](const json& p) { return p["name"] == "NEC1"; });
  ASSERT_NE(nec, protocols.end());
  EXPECT_EQ((*nec)["parameters"][1],
            json({{"name", "S"}, {"least", 0}, {"most", 255}, {"needed", false}}));
  std::string expected;
  std::string error;
  ASSERT_TRUE(encodeCode("NEC1", {"4", "8"}, EncodeOptions{}, &expected, &error)) << error;
  json made = bodyOf(ask(get("/api/encode?protocol=NEC1&D=4&S=&F=8")));
  EXPECT_EQ(made["text"], expected);
  EXPECT_EQ(made["message"], "NEC1 D=4 S=251 F=8");
  EXPECT_FALSE(made["once"].empty());
  std::string lower = expected;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  json pasted = bodyOf(ask(get("/api/encode?pronto=" + std::string("%20%20") + lower)));
  EXPECT_EQ(pasted["text"], expected) << "a pasted code is written as the file writes codes";
  HttpResponse outOfRange = ask(get("/api/encode?protocol=NEC1&D=300&F=8"));
  EXPECT_EQ(outOfRange.status, 400);
  EXPECT_THAT(bodyOf(outOfRange)["error"].get<std::string>(),
              HasSubstr("D=300 is out of NEC1's range (D 0..255"));

  HttpResponse played = ask(post("/api/play", {{"code", expected}, {"remote", "TV"},
                                               {"command", "Guide"}}));
  EXPECT_EQ(played.status, 200) << played.body;
  EXPECT_THAT(bodyOf(played)["said"].get<std::string>(),
              HasSubstr("Sent TV Guide: 1 code through Tarvex-2"));
  EXPECT_THAT(readFile(file_), Not(HasSubstr("Guide"))) << "playing saves nothing";

  struct Case {
    const char* what;
    std::string remote;
    const char* as;
    const char* note;
  };
  for (const Case& c : {Case{"into a remote of the file", "Receiver", "", ""},
                        Case{"as a new remote", "Kitchen", " as a new remote",
                             "Kitchen went before the file's last remote, TV, so that a load of "
                             "the file still opens the transceiver TV names (Tarvex-2)"}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string before = readFile(file_);
    json saved = bodyOf(ask(post("/api/add", {{"remote", c.remote}, {"command", "Guide"},
                                              {"code", expected}})));
    EXPECT_EQ(saved["said"], "Made " + c.remote + " Guide (" + describeCode(expected) + ")" +
                                 c.as + " and saved it in living-room.remotes");
    EXPECT_EQ(saved["note"], c.note);
    std::string want = savedAfter([&](StoredRemotes* m) {
      std::string ignored;
      EditResult result;
      putLearnedCode(m, c.remote, "Guide", expected, false, &result, &ignored);
    });
    EXPECT_EQ(readFile(file_), want);
    StoredRemotes after = readStoredRemotes(want);
    EXPECT_EQ(after.remotes.back().name, "TV");
    EXPECT_EQ(after.openedDevice(), 2u);
    // A name it has already is refused.
    EXPECT_EQ(ask(post("/api/add", {{"remote", c.remote}, {"command", "Guide"},
                                    {"code", expected}})).status, 400);
  }
}

// Every change the page makes can be undone, the last first, each through
// the same save; a file changed since is not undone, and the copy is named.
TEST_F(ServeApiTest, EveryChangeCanBeUndoneTheLastFirst) {
  std::string original = savedAfter([](StoredRemotes*) {});
  std::vector<std::string> states = {original};
  auto change = [&](const char* route, const json& body) {
    HttpResponse response = ask(post(route, body));
    ASSERT_EQ(response.status, 200) << response.body;
    states.push_back(readFile(file_));
  };
  change("/api/rename", with(shownAs("Receiver", "Mute"), {{"name", "Quiet"}}));
  change("/api/delete", shownAs("Player"));
  change("/api/device", with(shownAs("TV"), {{"device", 3}}));
  change("/api/add", {{"remote", "Kitchen"}, {"command", "Light"},
                      {"code", "0000 006D 0000 0001 0010 0020"}});
  json file = bodyOf(ask(get("/api/file")));
  EXPECT_EQ(file["undo"]["version"], file["version"]);
  EXPECT_THAT(file["undo"]["said"].get<std::string>(), HasSubstr("Made Kitchen Light"));
  while (states.size() > 1) {
    states.pop_back();
    HttpResponse undone = ask(post("/api/undo", {{"version", version()}}));
    ASSERT_EQ(undone.status, 200) << undone.body;
    EXPECT_THAT(bodyOf(undone)["said"].get<std::string>(), HasSubstr("Undone: "));
    EXPECT_EQ(readFile(file_), states.back());
  }
  EXPECT_EQ(readFile(file_), original);
  EXPECT_EQ(ask(post("/api/undo", {{"version", version()}})).status, 409);
  EXPECT_TRUE(bodyOf(ask(get("/api/file")))["undo"].is_null());

  // Another program's edit after a change: undoing would lose it.
  change("/api/rename", with(shownAs("Receiver", "Mute"), {{"name", "Quiet"}}));
  std::string edited = readFile(file_) + "Extra 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n";
  writeFile(file_, edited);
  HttpResponse refused = ask(post("/api/undo", {{"version", version()}}));
  EXPECT_EQ(refused.status, 409);
  std::string why = bodyOf(refused)["error"];
  EXPECT_THAT(why, HasSubstr("the file changed since \"Renamed the command Mute of Receiver to "
                             "Quiet\""));
  EXPECT_EQ(readFile(file_), edited);
  // The copy it names holds the file as it was before the rename.
  size_t at = why.find("is kept in ");
  ASSERT_NE(at, std::string::npos) << why;
  EXPECT_EQ(readFile(why.substr(at + 11)), original);
}

// A file a learn or an import made can be undone too: it is empty again.
TEST(ServeApiNewFile, UndoingTheChangeThatMadeTheFileEmptiesIt) {
  TempFolder folder;
  std::string file = folder.file("fresh.remotes");
  ServeApi api({file, kToken, kPort}, &plugin());
  HttpResponse made = api.handle(post(
      "/api/add", {{"remote", "Den"}, {"command", "Lamp"}, {"code", "0000 006D 0000 0001 0010 0020"}}));
  ASSERT_EQ(made.status, 200) << made.body;
  std::string shown = bodyOf(api.handle(get("/api/file")))["version"];
  HttpResponse undone = api.handle(post("/api/undo", {{"version", shown}}));
  EXPECT_EQ(undone.status, 200) << undone.body;
  EXPECT_EQ(readFile(file), "");
}

// The copies for Undo lie beside the file in a folder only this user may
// enter, each readable by this user alone; at most kUndoSteps are kept, a
// server's own go when it stops, and those older than a week left behind
// by another go when one starts.
TEST(UndoCopies, AreTheUsersAloneBoundedAndGoneWhenTheServerStops) {
  namespace fs = std::filesystem;
  TempFolder folder;
  std::string file = folder.file("f.remotes");
  writeFile(file, "A 0 0\r\n");
  std::string copies = file + ".irhost-undo";
  fs::create_directory(copies);
  fs::permissions(copies, fs::perms::owner_all, fs::perm_options::replace);
  static int64_t now = 0;
  now = 2000000000;  // in May 2033
  std::time_t old = static_cast<std::time_t>(now - 8 * 24 * 3600);
  std::time_t recent = static_cast<std::time_t>(now - 24 * 3600);
  auto nameAt = [](std::time_t t) {
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S-1-1.remotes", std::localtime(&t));
    return std::string(text);
  };
  writeFile(copies + "/" + nameAt(old), "old");
  writeFile(copies + "/" + nameAt(recent), "recent");
  writeFile(copies + "/notes.txt", "not a copy");
  {
    UndoCopies undo(file, [] { return now; });
    EXPECT_FALSE(fs::exists(copies + "/" + nameAt(old)));
    EXPECT_TRUE(fs::exists(copies + "/" + nameAt(recent)));
    EXPECT_TRUE(fs::exists(copies + "/notes.txt"));
    std::vector<std::string> kept;
    for (size_t i = 0; i < kUndoSteps + 5; ++i) {
      std::string error;
      std::optional<std::string> copy = undo.keep("state " + std::to_string(i), true, &error);
      ASSERT_TRUE(copy) << error;
      EXPECT_EQ(fs::path(*copy).parent_path(), fs::path(copies));
      undo.saved(*copy, "v" + std::to_string(i + 1), "change " + std::to_string(i));
      kept.push_back(*copy);
    }
#ifndef _WIN32
    EXPECT_EQ(fs::status(copies).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(kept.back()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(fs::exists(kept[i]), i >= 5) << i;
    EXPECT_EQ(readFile(kept.back()), "state 24");
    EXPECT_EQ(undo.last()->said, "change 24");
    undo.undone();
    EXPECT_FALSE(fs::exists(kept.back()));
    EXPECT_EQ(undo.last()->said, "change 23");
  }
  // The server's own copies are gone; the others' left as they were.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(copies)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_THAT(left, ElementsAre(nameAt(recent), "notes.txt"));
}

#ifndef _WIN32
// A folder of that name that others may enter is not taken: no copy is
// kept there, the change is saved all the same and says that Undo cannot
// take it back.
TEST_F(ServeApiTest, NoCopyIsKeptWhereOthersMayEnterTheFolder) {
  namespace fs = std::filesystem;
  std::string copies = file_ + ".irhost-undo";
  fs::create_directory(copies);
  fs::permissions(copies, fs::perms::all, fs::perm_options::replace);
  HttpResponse renamed = ask(post("/api/rename", with(shownAs("Receiver", "Mute"), {{"name", "Quiet"}})));
  ASSERT_EQ(renamed.status, 200) << renamed.body;
  EXPECT_THAT(bodyOf(renamed)["note"].get<std::string>(),
              HasSubstr("Undo cannot take this change back: no copy of the file before it could "
                        "be kept (" + copies + " is not a folder of this user's that only this "
                        "user may enter)"));
  EXPECT_TRUE(fs::is_empty(copies));
  EXPECT_TRUE(bodyOf(ask(get("/api/file")))["undo"].is_null());
}
#endif

// The air conditioner's form: a setting made into its code (from the
// family's starting state, or from a press's bytes, whose other settings it
// keeps), sent in the place of a command, and saved as one whose view and
// list row tell its settings.
TEST_F(ServeApiTest, AnAirConditionersSettingIsMadeSentAndSavedAsItsCode) {
  json families = bodyOf(ask(get("/api/aircon/families")))["families"];
  auto gree = std::find_if(families.begin(), families.end(),
                           [](const json& f) { return f["name"] == "Gree"; });
  ASSERT_NE(gree, families.end());
  json temp = (*gree)["settings"][2];
  EXPECT_EQ(temp["name"], "temp");
  EXPECT_EQ(temp["lo"], 16);
  EXPECT_EQ(temp["hi"], 30);
  EXPECT_EQ((*gree)["settings"][0]["words"], json({"off", "on"}));

  auto settingOf = [](const json& made, const std::string& name) {
    for (const json& pair : made["settings"]) {
      if (pair[0] == name) return pair[1].get<std::string>();
    }
    return std::string("(none)");
  };
  json made = bodyOf(ask(post("/api/aircon/encode", {{"family", "gree"},
                                                     {"settings", "power=on mode=heat temp=23"}})));
  ASSERT_EQ(made["family"], "Gree") << made.dump();
  EXPECT_EQ(settingOf(made, "temp"), "23");
  EXPECT_EQ(made["code"]["airCon"]["bytes"], made["bytes"]) << "its code reads back as itself";
  EXPECT_EQ(made["code"]["known"], true);
  EXPECT_THAT(made["code"]["message"].get<std::string>(), HasSubstr("Gree power=on mode=heat"));
  // From the press's bytes: what is not asked for stays as the press had it.
  json warmer = bodyOf(ask(post("/api/aircon/encode", {{"family", "Gree"},
                                                       {"settings", "temp=25"},
                                                       {"base", made["bytes"]}})));
  EXPECT_EQ(settingOf(warmer, "mode"), "heat");
  EXPECT_EQ(settingOf(warmer, "temp"), "25");

  struct Refused {
    json body;
    const char* says;
  };
  for (const Refused& r : std::vector<Refused>{
           {{{"family", "Nosuch"}, {"settings", ""}}, "no air conditioner family"},
           {{{"family", "Gree"}, {"settings", "temp=99"}}, "16..30"},
           {{{"family", "Gree"}, {"settings", "warm"}}, "Gree takes power"},
           {{{"family", "Gree"}, {"settings", ""}, {"base", "6C 0Z"}}, "\"base\""},
           {{{"settings", ""}}, "\"family\""},
       }) {
    SCOPED_TRACE(r.body.dump());
    HttpResponse response = ask(post("/api/aircon/encode", r.body));
    EXPECT_EQ(response.status, 400);
    EXPECT_THAT(bodyOf(response)["error"].get<std::string>(), HasSubstr(r.says));
  }

  std::string before = readFile(file_);
  json asked = {{"family", "Gree"}, {"settings", "power=on mode=heat temp=23"}};
  json play = asked;
  play["version"] = version();
  play["remote"] = 2;
  HttpResponse sent = ask(post("/api/aircon/play", play));
  EXPECT_EQ(sent.status, 200) << sent.body;
  EXPECT_THAT(bodyOf(sent)["said"].get<std::string>(),
              HasSubstr("Sent the setting Gree power=on mode=heat temp=23"));
  EXPECT_THAT(bodyOf(sent)["said"].get<std::string>(), HasSubstr("through Tarvex-2"));
  EXPECT_EQ(readFile(file_), before) << "a send changes nothing";

  json save = asked;
  save["version"] = version();
  save["remote"] = "Bedroom";
  save["name"] = "Heat23";
  std::string code = made["code"]["text"];
  std::string expected = savedAfter([&](StoredRemotes* m) {
    std::string error;
    EditResult result;
    ASSERT_TRUE(putLearnedCode(m, "Bedroom", "Heat23", code, false, &result, &error)) << error;
  });
  HttpResponse saved = ask(post("/api/aircon/save", save));
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(readFile(file_), expected);
  save["version"] = version();
  EXPECT_EQ(ask(post("/api/aircon/save", save)).status, 400) << "it is there now";
  // The new remote comes before the file's last block.
  json shown = bodyOf(ask(get("/api/code?remote=2&command=0")));
  EXPECT_EQ(shown["commandName"], "Heat23");
  EXPECT_EQ(settingOf(shown["airCon"], "temp"), "23");
  json row = bodyOf(ask(get("/api/commands?remote=2")))["commands"][0]["codes"][0];
  EXPECT_THAT(row["protocol"].get<std::string>(), HasSubstr("Gree power=on mode=heat temp=23"));
}

// Sends `request` to the server at `port` and reads the answer to the end
// of the connection; what came within half a minute, however it ended.
std::string exchange(uint16_t port, const std::string& request) {
  namespace net = boost::asio;
  net::io_context io;
  net::ip::tcp::socket socket(io);
  std::string answer;
  char buffer[4096];
  std::function<void(boost::system::error_code, size_t)> onRead =
      [&](boost::system::error_code ec, size_t n) {
        answer.append(buffer, n);
        if (!ec) socket.async_read_some(net::buffer(buffer), onRead);
      };
  socket.async_connect({net::ip::make_address("127.0.0.1"), port}, [&](boost::system::error_code ec) {
    if (ec) return;
    net::async_write(socket, net::buffer(request), [&](boost::system::error_code ec, size_t) {
      if (!ec) socket.async_read_some(net::buffer(buffer), onRead);
    });
  });
  io.run_for(std::chrono::seconds(30));
  return answer;
}

// A server on a port of its own for the file `f.remotes` of a folder of
// its own, answering on a thread until the test ends.
class RunningServer {
 public:
  RunningServer() {
    std::string error;
    EXPECT_TRUE(server_.listen(0, &error)) << error;
    writeFile(folder_.file("f.remotes"), "A 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n");
    api_ = std::make_unique<ServeApi>(ServeConfig{folder_.file("f.remotes"), kToken, port()},
                                      &plugin());
    thread_ = std::thread([this] { server_.run(api_.get()); });
  }
  ~RunningServer() {
    server_.stop();
    thread_.join();
  }
  uint16_t port() const { return server_.port(); }
  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"; }
  std::string exchange(const std::string& request) const { return ::exchange(port(), request); }

 private:
  TempFolder folder_;
  HttpServer server_;
  std::unique_ptr<ServeApi> api_;
  std::thread thread_;
};

// A file that does not exist yet is made by the first change kept: a
// learned code, or an import.
TEST(ServeApiNewFile, TheFirstChangeKeptMakesTheFile) {
  const std::string code = "0000 006D 0000 0001 0010 0020";
  struct Case {
    const char* what;
    std::function<void(ServeApi&, const std::string& folder)> make;
  };
  const std::vector<Case> cases = {
      {"a learned code kept",
       [&](ServeApi& api, const std::string& folder) {
         std::string queue = folder + "/queue.txt";
         writeFile(queue, code + "\n");
         host::setEnv("TARVEX_SIM_LEARN_QUEUE", queue.c_str());
         host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "50");
         ASSERT_EQ(api.handle(post("/api/learn", {{"remote", "Den"}, {"command", "Lamp"}})).status,
                   200);
         json state;
         for (int i = 0; i < 200; ++i) {
           state = bodyOf(api.handle(get("/api/learn")));
           if (state["phase"] != "waiting") break;
           std::this_thread::sleep_for(std::chrono::milliseconds(20));
         }
         host::setEnv("TARVEX_SIM_LEARN_QUEUE", "");
         host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "");
         ASSERT_EQ(state["phase"], "caught") << state.dump();
         std::string shown = bodyOf(api.handle(get("/api/file")))["version"];
         HttpResponse kept = api.handle(post("/api/learn/keep", {{"version", shown}}));
         EXPECT_EQ(kept.status, 200) << kept.body;
       }},
      {"an import",
       [&](ServeApi& api, const std::string&) {
         // "Den 0 0" CR LF "Lamp CODE" CR LF, in base64.
         std::string source = "Den 0 0\r\nLamp " + code + "\r\n";
         static const char kDigits[] =
             "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
         std::string base64;
         while (source.size() % 3 != 0) source += ' ';  // blanks at the end of the line
         for (size_t i = 0; i < source.size(); i += 3) {
           uint32_t n = (uint8_t(source[i]) << 16) | (uint8_t(source[i + 1]) << 8) |
                        uint8_t(source[i + 2]);
           for (int k = 18; k >= 0; k -= 6) base64 += kDigits[(n >> k) & 63];
         }
         std::string shown = bodyOf(api.handle(get("/api/file")))["version"];
         json body = {{"files", {{{"name", "den.remotes"}, {"data", base64}}}},
                      {"apply", true},
                      {"version", shown}};
         HttpResponse done = api.handle(post("/api/import", body));
         EXPECT_EQ(done.status, 200) << done.body;
         EXPECT_TRUE(bodyOf(done)["saved"].get<bool>()) << done.body;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    std::string file = folder.file("fresh.remotes");
    ServeApi api({file, kToken, kPort}, &plugin());
    EXPECT_FALSE(bodyOf(api.handle(get("/api/file")))["exists"].get<bool>());
    c.make(api, folder.path());
    EXPECT_THAT(readFile(file), HasSubstr("Den 0 0\r\nLamp " + code));
    json shown = bodyOf(api.handle(get("/api/file")));
    EXPECT_TRUE(shown["exists"].get<bool>());
    EXPECT_EQ(shown["remotes"][0]["name"], "Den");
  }
}

// The learn of `tab` as the page polls it, once it no longer waits.
json learnEnd(ServeApi& api, const std::string& tab) {
  json state;
  for (int i = 0; i < 500; ++i) {
    state = bodyOf(api.handle(get("/api/learn?tab=" + tab)));
    if (state["phase"] != "waiting") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return state;
}

// The simulator's learns take the codes queued in a file of the test's.
class ServeLearnTest : public ServeApiTest {
 protected:
  void SetUp() override {
    ServeApiTest::SetUp();
    queue_ = folder_.file("queue.txt");
    writeFile(queue_, "");
    host::setEnv("TARVEX_SIM_LEARN_QUEUE", queue_.c_str());
    host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "50");
  }
  void TearDown() override {
    // A learn the test left waiting takes a code and ends, so that the
    // plug-in is free for the next test.
    writeFile(queue_, "0000 006D 0000 0001 0010 0020\n");
    for (int i = 0; i < 500 && plugin().learnState().phase == LearnState::kWaiting; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    host::setEnv("TARVEX_SIM_LEARN_QUEUE", "");
    host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "");
  }
  HttpResponse start(const std::string& tab, const std::string& command) {
    return ask(post("/api/learn", {{"tab", tab}, {"remote", "Receiver"}, {"command", command}}));
  }
  std::string queue_;
};

// A code caught for one tab waits there, whatever another tab learns
// meanwhile, and each tab keeps its own.
TEST_F(ServeLearnTest, ACaughtCodeBelongsToTheTabThatAskedForIt) {
  const std::string first = "0000 006D 0000 0001 0010 0020";
  const std::string second = "0000 006D 0000 0001 0011 0021";
  writeFile(queue_, first + "\n");
  ASSERT_EQ(start("A", "Night").status, 200);
  ASSERT_EQ(learnEnd(*api_, "A")["phase"], "caught");
  EXPECT_EQ(bodyOf(ask(get("/api/learn?tab=B")))["phase"], "idle");
  writeFile(queue_, second + "\n");
  ASSERT_EQ(start("B", "Day").status, 200);
  ASSERT_EQ(learnEnd(*api_, "B")["phase"], "caught");
  // A's code is still A's, after B's learn, as a reload of A asks for it.
  json a = bodyOf(ask(get("/api/learn?tab=A")));
  EXPECT_EQ(a["phase"], "caught");
  EXPECT_EQ(a["code"]["text"], first);
  EXPECT_EQ(a["command"], "Night");
  EXPECT_EQ(ask(post("/api/learn/keep", {{"tab", "C"}})).status, 409);
  HttpResponse keptA = ask(post("/api/learn/keep", {{"tab", "A"}}));
  EXPECT_EQ(keptA.status, 200) << keptA.body;
  HttpResponse keptB = ask(post("/api/learn/keep", {{"tab", "B"}}));
  EXPECT_EQ(keptB.status, 200) << keptB.body;
  StoredRemotes saved = readStoredRemotes(readFile(file_));
  const std::vector<StoredCommand>& commands = saved.remotes[0].commands;
  ASSERT_GE(commands.size(), 2u);
  EXPECT_EQ(commands[commands.size() - 2].name, "Night");
  EXPECT_THAT(commands[commands.size() - 2].codes, ElementsAre(first));
  EXPECT_EQ(commands.back().name, "Day");
  EXPECT_THAT(commands.back().codes, ElementsAre(second));
}

// Cancel ends the learn for the page at once: what the transceiver
// catches afterwards is never offered, and the file stays as it was.
TEST_F(ServeLearnTest, ACancelledLearnOffersNothingItCatches) {
  std::string before = readFile(file_);
  ASSERT_EQ(start("A", "Night").status, 200);
  EXPECT_EQ(bodyOf(ask(get("/api/learn?tab=A")))["phase"], "waiting");
  EXPECT_EQ(ask(post("/api/learn/cancel", {{"tab", "A"}})).status, 200);
  EXPECT_EQ(bodyOf(ask(get("/api/learn?tab=A")))["phase"], "idle");
  // The button is pressed after all: the learn the plug-in still waits on
  // takes the code.
  writeFile(queue_, "0000 006D 0000 0001 0010 0020\n");
  HttpResponse again;
  for (int i = 0; i < 500; ++i) {
    again = start("A", "Day");
    if (again.status != 503) break;
    EXPECT_THAT(bodyOf(again)["error"].get<std::string>(), HasSubstr("cancelled"));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(again.status, 200) << again.body;
  json state = bodyOf(ask(get("/api/learn?tab=A")));
  EXPECT_EQ(state["phase"], "waiting");
  EXPECT_EQ(state["command"], "Day");
  EXPECT_EQ(ask(post("/api/learn/cancel", {{"tab", "A"}})).status, 200);
  EXPECT_EQ(ask(post("/api/learn/keep", {{"tab", "A"}})).status, 409);
  EXPECT_EQ(readFile(file_), before);
}

// "Learn again" on a command of several codes replaces the one code chosen,
// the others staying; and where that code changed or went while the learn
// waited, the keep is refused and the caught code waits for the user.
TEST_F(ServeLearnTest, LearningOneCodeOfSeveralAgainReplacesThatCodeAlone) {
  const std::string caught = "0000 006D 0000 0001 0010 0020";
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    int status;
  };
  for (const Case& c :
       {Case{"the code as it was", [] {}, 200},
        Case{"the code gone meanwhile",
             [&] {
               StoredRemotes m = readStoredRemotes(readFile(file_));
               m.remotes[0].commands[4].codes.pop_back();
               writeFile(file_, writeStoredRemotes(m));
             },
             409}}) {
    SCOPED_TRACE(c.what);
    SetUp();
    json asked = with(shownAs("Receiver", "WatchTV"), {{"tab", "A"}, {"code", 1}});
    ASSERT_EQ(ask(post("/api/learn", asked)).status, 200);
    writeFile(queue_, caught + "\n");
    json end = learnEnd(*api_, "A");
    ASSERT_EQ(end["phase"], "caught");
    EXPECT_EQ(end["replacing"], 1);
    std::string expected =
        savedAfter([&](StoredRemotes* m) { m->remotes[0].commands[4].codes[1] = caught; });
    c.meanwhile();
    std::string before = readFile(file_);
    HttpResponse kept = ask(post("/api/learn/keep", {{"tab", "A"}}));
    EXPECT_EQ(kept.status, c.status) << kept.body;
    if (c.status == 200) {
      EXPECT_EQ(readFile(file_), expected);
      EXPECT_EQ(bodyOf(kept)["said"], "Learned code 2 of Receiver WatchTV again (" +
                                          describeCode(caught) +
                                          ") and saved it in living-room.remotes");
    } else {
      EXPECT_EQ(readFile(file_), before);
      EXPECT_THAT(bodyOf(kept)["error"].get<std::string>(),
                  HasSubstr("code 2 of Receiver WatchTV is not the one this learn was to replace"));
      EXPECT_EQ(bodyOf(ask(get("/api/learn?tab=A")))["phase"], "caught") << "the code waits";
    }
  }
}

// A learned command of a new remote goes before the file's last block, so
// that a load still opens the transceiver it opened: TV's commands still
// play through Tarvex-2.
TEST_F(ServeLearnTest, ANewRemoteLearnedGoesBeforeTheLastBlock) {
  ASSERT_EQ(ask(post("/api/learn", {{"tab", "A"}, {"remote", "Kitchen"}, {"command", "Light"}})).status, 200);
  writeFile(queue_, "0000 006D 0000 0001 0010 0020\n");
  ASSERT_EQ(learnEnd(*api_, "A")["phase"], "caught");
  HttpResponse kept = ask(post("/api/learn/keep", {{"tab", "A"}}));
  ASSERT_EQ(kept.status, 200) << kept.body;
  EXPECT_THAT(bodyOf(kept)["note"].get<std::string>(), HasSubstr("Kitchen went before the file's last remote"));
  StoredRemotes saved = readStoredRemotes(readFile(file_));
  ASSERT_EQ(saved.remotes.size(), 4u);
  EXPECT_EQ(saved.remotes[2].name, "Kitchen");
  EXPECT_EQ(saved.remotes[3].name, "TV");
  HttpResponse played = ask(post("/api/play", shownAs("TV", "Power")));
  EXPECT_EQ(played.status, 200) << played.body;
  EXPECT_THAT(bodyOf(played)["said"].get<std::string>(), HasSubstr("through Tarvex-2"));
}

// The file that opens the browser on the page holds the token: it is this
// user's alone, made anew each time.
TEST(ServeOs, APrivateFileIsItsUsersAloneAndMadeAnew) {
  namespace fs = std::filesystem;
  TempFolder folder;
  fs::permissions(folder.path(), fs::perms::owner_all, fs::perm_options::replace);
  // Where the system says private files go: this folder.
#ifdef _WIN32
  const char* const where = "TMP";
#else
  const char* const where = "XDG_RUNTIME_DIR";
#endif
  std::string before;
  bool had = host::getEnv(where, &before);
  host::setEnv(where, folder.path().c_str());
  std::string error;
  std::string first = serve_os::writePrivateFile("open.html", "first, and longer", &error);
  std::string path = serve_os::writePrivateFile("open.html", "second", &error);
  host::setEnv(where, had ? before.c_str() : "");
  ASSERT_FALSE(path.empty()) << error;
  EXPECT_EQ(path, first);
  EXPECT_EQ(fs::path(path).parent_path().parent_path(), fs::path(folder.path()));
  EXPECT_EQ(readFile(path), "second");
#ifndef _WIN32
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(fs::path(path).parent_path()).permissions(), fs::perms::owner_all);
#endif
}

// The HTTP layer over the loopback address: a request answered, a refused
// one answered before its body, and a body over the limit refused.
TEST(HttpServer, AnswersOverTheLoopbackAddress) {
  RunningServer server;
  auto exchange = [&](const std::string& request) { return server.exchange(request); };
  std::string host = server.host();
  std::string ok = exchange("GET /api/file HTTP/1.1\r\n" + host + "X-Irhost-Token: " + kToken +
                            "\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(ok, HasSubstr("HTTP/1.1 200 OK"));
  EXPECT_THAT(ok, HasSubstr("\"name\":\"A\""));
  EXPECT_THAT(ok, HasSubstr("Content-Security-Policy: default-src 'none'"));
  // Without the token: refused before a byte of its body is read.
  std::string refused = exchange("POST /api/import HTTP/1.1\r\n" + host +
                                 "Content-Length: 20000000\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(refused, HasSubstr("HTTP/1.1 403"));
  // Two Host headers: which one a proxy in between took is not known.
  std::string twoHosts = exchange("GET /api/file HTTP/1.1\r\n" + host + "Host: attacker.example\r\n" +
                                  "X-Irhost-Token: " + kToken + "\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(twoHosts, HasSubstr("HTTP/1.1 400"));
  std::string tooBig = exchange("POST /api/rename HTTP/1.1\r\n" + host + "X-Irhost-Token: " +
                                kToken + "\r\nContent-Length: 100000000\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(tooBig, HasSubstr("HTTP/1.1 413"));
  std::string streamed = exchange("GET /api/all HTTP/1.1\r\n" + host + "X-Irhost-Token: " +
                                  kToken + "\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(streamed, HasSubstr("Transfer-Encoding: chunked"));
  EXPECT_THAT(streamed, HasSubstr("\"name\":\"Key\""));
}

// Connections that send half a header and wait, three times as many as the
// server keeps, opened before the page's request and again after it: the
// page's requests are answered all the same.
TEST(HttpServer, ConnectionsHoldingBackTheirHeaderKeepNoRequestOut) {
  RunningServer server;
  boost::asio::io_context io;
  std::vector<boost::asio::ip::tcp::socket> slow;
  const std::string half = "GET /api/file HTTP/1.1\r\n" + server.host() + "X-Irhost-To";
  auto openSlow = [&](int count) {
    for (int i = 0; i < count; ++i) {
      boost::system::error_code ec;
      boost::asio::ip::tcp::socket& socket = slow.emplace_back(io);
      socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()}, ec);
      if (!ec) boost::asio::write(socket, boost::asio::buffer(half), ec);
    }
  };
  const std::string request = "GET /api/file HTTP/1.1\r\n" + server.host() + "X-Irhost-Token: " +
                              kToken + "\r\nConnection: close\r\n\r\n";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    openSlow(3 * 64);
    EXPECT_THAT(server.exchange(request), HasSubstr("HTTP/1.1 200 OK"));
  }
}

// One rule for names: every byte value in a name is refused exactly when a
// save and a load of the file would not give the name back.
TEST(NameRule, HoldsForEveryByteAgainstASaveAndALoad) {
  TempFolder folder;
  std::string path = folder.file("names.remotes");
  PluginSession session(GlobalOptions{});
  simulatorSettings();
  ASSERT_TRUE(session.open());
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE("byte " + std::to_string(byte));
    StoredRemotes model;
    StoredRemote& remote = model.remotes.emplace_back();
    remote.name = "R";
    StoredCommand& command = remote.commands.emplace_back();
    command.name = "C";
    command.codes.push_back("0000 006D 0000 0001 0010 0020");
    writeFile(path, writeStoredRemotes(model));
    std::string name = std::string("A") + static_cast<char>(byte) + "B";
    std::string error;
    EditResult result;
    bool commandTaken = renameCommand(&model, 0, 0, name, &result, &error);
    bool remoteTaken = renameRemote(&model, 0, name, &result, &error);
    EXPECT_EQ(commandTaken, remoteTaken);
    if (!commandTaken) continue;
    std::string bytes;
    ChangeBase base;
    ASSERT_TRUE(readChangeBase(path, &bytes, &base, &error));
    ASSERT_TRUE(saveChangedRemotes(&session, path, base, newFileOf(model), &error)) << error;
    StoredRemotes back = readStoredRemotes(readFile(path));
    ASSERT_EQ(back.remotes.size(), 1u);
    EXPECT_EQ(back.remotes[0].name, name);
    ASSERT_EQ(back.remotes[0].commands.size(), 1u);
    EXPECT_EQ(back.remotes[0].commands[0].name, name);
  }
  // And every name that begins with a setting keyword is refused for a
  // command, in any letter case, as the file would read it as a setting.
  for (const char* keyword : {"DeviceNumber", "repeatcount", "REPEATCOUNTER"}) {
    EXPECT_NE(commandNameProblem(keyword), "") << keyword;
  }
}

// The one change of a remote file, when a host application (which takes no
// lock) saves the file between irhost's read and its save: the change is
// made again from what the file holds then, and the other program's save
// is kept; a file that keeps changing is left to the other program.
TEST(ChangeRemoteFile, MakesTheChangeAgainFromWhatAnotherProgramSavedMeanwhile) {
  TempFolder folder;
  std::string path = folder.file("den.remotes");
  const std::string code = "0000 006D 0000 0001 0010 0020";
  writeFile(path, "Den 0 0\r\nOn " + code + "\r\n\r\n");
  simulatorSettings();
  PluginSession session(GlobalOptions{});
  ASSERT_TRUE(session.open());
  for (int writes : {1, kChangeAttempts}) {
    SCOPED_TRACE(std::to_string(writes) + " saves by another program");
    writeFile(path, "Den 0 0\r\nOn " + code + "\r\n\r\n");
    std::string theirs;
    ChangeReport report;
    ChangeOutcome outcome = changeRemoteFile(
        &session, path,
        [&](const FileNow& now, NewFile* made) {
          StoredRemotes model = readStoredRemotes(now.bytes);
          if (now.attempt < writes) {
            // Another program's save, after irhost read the file.
            theirs = std::string(now.bytes) + "Shed" + std::to_string(now.attempt) + " 0 0\r\n\r\n";
            writeFile(path, theirs);
          }
          EditResult result;
          std::string error;
          EXPECT_TRUE(renameRemote(&model, 0, "Study", &result, &error)) << error;
          *made = newFileOf(model);
          return true;
        },
        &report);
    if (writes < kChangeAttempts) {
      ASSERT_EQ(outcome, ChangeOutcome::kSaved) << report.error;
      StoredRemotes expected = readStoredRemotes(theirs);
      expected.remotes[0].name = "Study";
      EXPECT_EQ(readFile(path), writeStoredRemotes(expected));
      EXPECT_THAT(report.notes, ElementsAre(HasSubstr("changed while the change was made")));
    } else {
      EXPECT_EQ(outcome, ChangeOutcome::kFailed);
      EXPECT_THAT(report.error, HasSubstr("keeps changing while the change is made"));
      EXPECT_EQ(readFile(path), theirs);
    }
  }
}

// Teac-K D=5 S=3 F=30 with X=2, its fifth parameter.
irsignal::Params teacK() {
  // The first three values are D, S and F. X has no fixed place among them, so its slot is looked
  // up by the name in the protocol's row; if no slot had that name, the label X=2 would be missing
  // and the test would fail.
  irsignal::Params p{5, 3, 30};
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(irsignal::Protocol::kTeacK);
  for (int slot = 0; slot < irsignal::kParamSlots; ++slot) {
    if (std::string(info.paramNames[slot]) == "X") p.slot(slot) = 2;
  }
  return p;
}

// The fields sit over the bits the encoder gives them, for a protocol of
// each bit coding.
TEST(CodeView, FieldsLieOverTheirBits) {
  struct Case {
    irsignal::Protocol protocol;
    irsignal::Params params;
    std::vector<std::string> labels;
    std::vector<std::string> bits;  // each field's bits as sent; none: not checked
  };
  const std::vector<Case> cases = {
      // NEC sends each byte lowest bit first.
      {irsignal::Protocol::kNec1, {4, 251, 8}, {"D=4", "S=251", "F=8"},
       {"00100000", "11011111", "00010000"}},
      {irsignal::Protocol::kSony12, {1, 0, 21}, {"F=21", "D=1"}, {"1010100", "10000"}},
      // RC5 sends F's seventh bit, inverted, before T, D and the other six.
      {irsignal::Protocol::kRc5, {5, 0, 12, 1}, {"F=12", "T=1", "D=5", "F=12"},
       {"1", "1", "00101", "001100"}},
      // A parameter beyond D S F T E M N goes by the name its row gives it.
      {irsignal::Protocol::kTeacK, teacK(), {"X=2", "D=5", "S=3", "F=30"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(irsignal::protocolInfo(c.protocol).name);
    irsignal::Message message{c.protocol, c.params};
    std::vector<FieldSpan> spans = fieldSpans(message, false);
    std::vector<std::string> labels;
    for (const FieldSpan& span : spans) labels.push_back(span.label);
    EXPECT_EQ(labels, c.labels);
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].last, spans[i].first);
    if (c.bits.empty()) continue;
    std::vector<std::string> bits;
    for (const FieldSpan& span : spans) {
      std::string sent;
      for (const FieldBit& bit : span.bits) {
        sent += bit.value ? '1' : '0';
        EXPECT_TRUE(bit.start >= span.first && bit.start <= span.last) << span.label;
      }
      bits.push_back(sent);
    }
    EXPECT_EQ(bits, c.bits);
  }
}

// A failed save says why on the messages stream; the page is given a copy.
TEST(MessageCopy, KeepsWhatThisThreadSaysWhileItLives) {
  message("irhost: before the copy\n");
  std::string inner;
  {
    MessageCopy said;
    message("irhost: saving %s failed: %s\n", "a.remotes", "the disk is full");
    {
      MessageCopy nested;
      message("irhost: note: nothing changed\n");
      inner = nested.text();
    }
    std::thread([] { message("irhost: another thread's\n"); }).join();
    EXPECT_EQ(said.text(), "saving a.remotes failed: the disk is full; note: nothing changed");
  }
  EXPECT_EQ(inner, "note: nothing changed");
}

}  // namespace
