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
#include <string>
#include <thread>
#include <vector>

#include "files/file_change.h"
#include "files/file_edits.h"
#include "os/host_os.h"
#include "plugin/session.h"
#include "transfer/name_rules.h"
#include "irsignal/pronto.h"
#include "serve/code_view.h"
#include "serve/http_server.h"
#include "serve/serve_plugin.h"
#include "support/test_files.h"

using json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
constexpr uint16_t kPort = 8123;

// The simulated transceiver reads its settings from the environment when
// the plug-in loads it: the example file sends through two transceivers.
void simulatorSettings() {
  for (const char* name : {"TARVEX_SIM_CONFIG", "TARVEX_SIM_LOG", "TARVEX_SIM_LEARN_QUEUE",
                           "TARVEX_SIM_TRANSMIT_FAIL", "TARVEX_SIM_LEARN_FAIL"}) {
    host::setEnv(name, "");
  }
  host::setEnv("TARVEX_SIM_DEVICES", "Tarvex,Tarvex-2");
  host::setEnv("TARVEX_SIM_LOG", "off");
}

// One module for the whole test program, as the server holds one.
ModulePlugin& plugin() {
  static ModulePlugin* module = [] {
    simulatorSettings();
    auto* made = new ModulePlugin(GlobalOptions{});
    EXPECT_TRUE(made->open());
    return made;
  }();
  return *module;
}

HttpRequest get(const std::string& target) {
  HttpRequest request;
  request.method = "GET";
  request.target = target;
  request.host = "127.0.0.1:" + std::to_string(kPort);
  request.token = kToken;
  return request;
}

HttpRequest post(const std::string& target, const json& body) {
  HttpRequest request = get(target);
  request.method = "POST";
  request.origin = "http://127.0.0.1:" + std::to_string(kPort);
  request.body = body.dump();
  return request;
}

json bodyOf(const HttpResponse& response) { return json::parse(response.body); }

class ServeApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string example = readFile(sourceFile("examples/living-room.remotes"));
    ASSERT_FALSE(example.empty()) << "TARVEX_SOURCE_DIR must name the source tree";
    file_ = folder_.file("living-room.remotes");
    writeFile(file_, example);
    api_ = std::make_unique<ServeApi>(ServeConfig{file_, kToken, kPort}, &plugin());
  }

  HttpResponse ask(const HttpRequest& request) { return api_->handle(request); }
  uint64_t version() { return bodyOf(ask(get("/api/file")))["version"].get<uint64_t>(); }

  // What the plug-in's save writes for the file changed by `edit`.
  std::string savedAfter(const std::function<void(StoredRemotes*)>& edit) {
    StoredRemotes model = readStoredRemotes(readFile(file_));
    edit(&model);
    return writeStoredRemotes(model);
  }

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
  EXPECT_THAT(page.body, HasSubstr(std::string("page.js?token=") + kToken));
}

TEST_F(ServeApiTest, ReadingRoutesShowTheFileAsThePluginReadsIt) {
  json file = bodyOf(ask(get("/api/file")));
  ASSERT_EQ(file["remotes"].size(), 3u);
  EXPECT_EQ(file["remotes"][2]["name"], "TV");
  EXPECT_EQ(file["remotes"][2]["transceiver"], "Tarvex-2");
  EXPECT_EQ(file["commands"], 13);

  json page = bodyOf(ask(get("/api/commands?remote=0&offset=3&limit=10")));
  EXPECT_EQ(page["total"], 5);
  ASSERT_EQ(page["commands"].size(), 2u);
  EXPECT_EQ(page["commands"][1]["name"], "WatchTV");
  EXPECT_EQ(page["commands"][1]["codes"].size(), 2u);
  EXPECT_EQ(page["commands"][1]["codes"][1]["protocol"], "NEC1 D=122 S=133 F=88");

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
    json body;
    std::function<void(StoredRemotes*)> edit;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"rename a command", "/api/rename", {{"remote", 1}, {"command", 2}, {"name", "Hold"}},
       [](StoredRemotes* m) { m->remotes[1].commands[2].name = "Hold"; },
       "Renamed the command Pause of Player to Hold"},
      {"rename a remote", "/api/rename", {{"remote", 2}, {"name", "Telly"}},
       [](StoredRemotes* m) { m->remotes[2].name = "Telly"; }, "Renamed the remote TV to Telly"},
      {"delete a command", "/api/delete", {{"remote", 0}, {"command", 4}},
       [](StoredRemotes* m) { m->remotes[0].commands.erase(m->remotes[0].commands.begin() + 4); },
       "Deleted the command WatchTV of Receiver"},
      {"delete a remote", "/api/delete", {{"remote", 1}},
       [](StoredRemotes* m) { m->remotes.erase(m->remotes.begin() + 1); },
       "Deleted the remote Player and its 4 commands"},
      {"move a command", "/api/move", {{"remote", 0}, {"command", 3}, {"to", 1}},
       [](StoredRemotes* m) {
         m->remotes[1].commands.push_back(m->remotes[0].commands[3]);
         m->remotes[0].commands.erase(m->remotes[0].commands.begin() + 3);
       },
       "Moved the command Mute of Receiver to Player"},
      {"move a command within its remote", "/api/move",
       {{"remote", 0}, {"command", 3}, {"to", 0}, {"position", 0}},
       [](StoredRemotes* m) {
         std::rotate(m->remotes[0].commands.begin(), m->remotes[0].commands.begin() + 3,
                     m->remotes[0].commands.begin() + 4);
       },
       "Moved the command Mute of Receiver to place 1"},
      {"move a remote", "/api/move", {{"remote", 0}, {"position", 1}},
       [](StoredRemotes* m) { std::swap(m->remotes[0], m->remotes[1]); },
       "Moved the remote Receiver to place 2"},
      {"set a device number", "/api/device", {{"remote", 1}, {"device", 2}},
       [](StoredRemotes* m) { m->remotes[1].device = 2; },
       "Player sends through Tarvex-2 (device number 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string expected = savedAfter(c.edit);
    json body = c.body;
    body["version"] = version();
    HttpResponse response = ask(post(c.route, body));
    EXPECT_EQ(response.status, 200) << response.body;
    EXPECT_EQ(readFile(file_), expected);
    EXPECT_EQ(bodyOf(response)["said"], std::string(c.said) + " in living-room.remotes");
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
      {"/api/move", {{"remote", 1}, {"command", 0}, {"to", 1}},
       "The command Power is in Player already"},
      {"/api/rename", {{"remote", 2}, {"name", "TV"}}, "The remote TV has that name already"},
      {"/api/device", {{"remote", 2}, {"device", 2}}, "TV has device number 2 already"},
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

TEST_F(ServeApiTest, ChangesAreRefusedWhenTheFileIsNotWhatThePageShowed) {
  uint64_t shown = version();
  // Another program changes the file after the page showed it.
  std::string changed = readFile(file_) + "Extra 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n";
  writeFile(file_, changed);
  HttpResponse stale = ask(post("/api/rename", {{"version", shown}, {"remote", 0}, {"name", "X"}}));
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(readFile(file_), changed);
  // The page asks again and sees the new version, with the new remote.
  json file = bodyOf(ask(get("/api/file")));
  EXPECT_NE(file["version"].get<uint64_t>(), shown);
  EXPECT_EQ(file["remotes"].size(), 4u);
}

TEST_F(ServeApiTest, AFileWithLinesASaveWouldNotGiveBackNeedsForce) {
  // A setting line without a number: a save leaves it out.
  std::string odd = "Receiver 0 0\nDeviceNumber\nPower 0000 006D 0000 0001 0010 0020\n";
  writeFile(file_, odd);
  json body = {{"version", version()}, {"remote", 0}, {"command", 0}, {"name", "On"}};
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
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{", 400},
      {"not an object", "[1]", 400},
      {"no version", R"({"remote":0,"name":"A"})", 400},
      {"a version of text", R"({"version":"1","remote":0,"name":"A"})", 400},
      {"a remote of text", R"({"version":1,"remote":"0","name":"A"})", 400},
      {"a negative remote", R"({"version":1,"remote":-1,"name":"A"})", 400},
      {"no such remote", R"({"version":1,"remote":7,"name":"A"})", 404},
      {"a name of a number", R"({"version":1,"remote":0,"name":5})", 400},
      {"a name with a blank", R"({"version":1,"remote":0,"name":"A B"})", 400},
      {"the name of another remote", R"({"version":1,"remote":0,"name":"TV"})", 400},
  };
  std::string before = readFile(file_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HttpRequest request = post("/api/rename", json::object());
    request.body = c.body;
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
    for (; i + 2 < source.size(); i += 3) {
      uint32_t n = (uint8_t(source[i]) << 16) | (uint8_t(source[i + 1]) << 8) | uint8_t(source[i + 2]);
      for (int k = 18; k >= 0; k -= 6) base64 += kDigits[(n >> k) & 63];
    }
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
  json body = {{"files", {{{"name", "C:\\Users\\me\\Soundbar.ir"}, {"data", base64}}}}};
  json plan = bodyOf(ask(post("/api/import", body)));
  EXPECT_THAT(plan["progress"], ElementsAre("Soundbar.ir: Flipper .ir, 1 remote, 6 codes"));
  EXPECT_FALSE(plan["saved"].get<bool>());
  EXPECT_EQ(readFile(file_), before);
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
  HttpResponse play =
      ask(post("/api/play", {{"version", version()}, {"remote", 0}, {"command", 0}}));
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

// The HTTP layer over the loopback address: a request answered, a refused
// one answered before its body, and a body over the limit refused.
TEST(HttpServer, AnswersOverTheLoopbackAddress) {
  HttpServer server;
  std::string error;
  ASSERT_TRUE(server.listen(0, &error)) << error;
  TempFolder folder;
  writeFile(folder.file("f.remotes"), "A 0 0\r\nKey 0000 006D 0000 0001 0010 0020\r\n");
  ServeApi api({folder.file("f.remotes"), kToken, server.port()}, &plugin());
  std::thread running([&] { server.run(&api); });
  auto exchange = [&](const std::string& request) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    boost::asio::write(socket, boost::asio::buffer(request));
    std::string answer;
    boost::system::error_code ec;
    char buffer[4096];
    for (;;) {
      size_t n = socket.read_some(boost::asio::buffer(buffer), ec);
      answer.append(buffer, n);
      if (ec) break;
    }
    return answer;
  };
  std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
  std::string ok = exchange("GET /api/file HTTP/1.1\r\n" + host + "X-Irhost-Token: " + kToken +
                            "\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(ok, HasSubstr("HTTP/1.1 200 OK"));
  EXPECT_THAT(ok, HasSubstr("\"name\":\"A\""));
  EXPECT_THAT(ok, HasSubstr("Content-Security-Policy: default-src 'none'"));
  // Without the token: refused before a byte of its body is read.
  std::string refused = exchange("POST /api/import HTTP/1.1\r\n" + host +
                                 "Content-Length: 20000000\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(refused, HasSubstr("HTTP/1.1 403"));
  std::string tooBig = exchange("POST /api/rename HTTP/1.1\r\n" + host + "X-Irhost-Token: " +
                                kToken + "\r\nContent-Length: 100000000\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(tooBig, HasSubstr("HTTP/1.1 413"));
  std::string streamed = exchange("GET /api/all HTTP/1.1\r\n" + host + "X-Irhost-Token: " +
                                  kToken + "\r\nConnection: close\r\n\r\n");
  EXPECT_THAT(streamed, HasSubstr("Transfer-Encoding: chunked"));
  EXPECT_THAT(streamed, HasSubstr("\"name\":\"Key\""));
  server.stop();
  running.join();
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
  };
  const std::vector<Case> cases = {
      {irsignal::Protocol::kNec1, {4, 251, 8}, {"D=4", "S=251", "F=8"}},
      {irsignal::Protocol::kSony12, {1, 0, 21}, {"F=21", "D=1"}},
      // RC5 sends F's seventh bit, inverted, before T, D and the other six.
      {irsignal::Protocol::kRc5, {5, 0, 12, 1}, {"F=12", "T=1", "D=5", "F=12"}},
      // A parameter beyond D S F T E M N goes by the name its row gives it.
      {irsignal::Protocol::kTeacK, teacK(), {"X=2", "D=5", "S=3", "F=30"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(irsignal::protocolInfo(c.protocol).name);
    irsignal::Message message{c.protocol, c.params};
    std::vector<FieldSpan> spans = fieldSpans(message, false);
    std::vector<std::string> labels;
    for (const FieldSpan& span : spans) labels.push_back(span.label);
    EXPECT_EQ(labels, c.labels);
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].last, spans[i].first);
  }
}

}  // namespace
