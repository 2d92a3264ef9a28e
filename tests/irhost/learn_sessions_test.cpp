// The page's learning of a whole remote and its identify, on the server,
// through the real plug-in module and the simulated transceiver, whose
// learn queue hands out each press as soon as a learn asks: the checks of
// learn-remote shown at their keys (a toggle and its second press, a
// duplicate learned again, another device, a skip, a back, two captures no
// protocol names averaged), each key in the file as soon as it is caught,
// the session the tab's alone and kept over a reload, a session started
// again going on where the file stops, a stop whose learn's catch is thrown
// away, identify, and Play flipping a toggle on each new press.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "files/remote_file_check.h"
#include "files/stored_remotes.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "os/host_os.h"
#include "serve/serve_api.h"
#include "serve/serve_plugin.h"
#include "support/test_files.h"

using json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using irsignal::Protocol;

constexpr char kToken[] = "0123456789abcdef0123456789abcdef";
constexpr uint16_t kPort = 8124;

ModulePlugin& plugin() {
  static ModulePlugin* module = [] {
    for (const char* name : {"TARVEX_SIM_CONFIG", "TARVEX_SIM_LEARN_QUEUE",
                             "TARVEX_SIM_TRANSMIT_FAIL", "TARVEX_SIM_LEARN_FAIL"}) {
      host::setEnv(name, "");
    }
    host::setEnv("TARVEX_SIM_DEVICES", "Tarvex,Tarvex-2");
    host::setEnv("TARVEX_SIM_LOG", "off");
    auto* made = new ModulePlugin(GlobalOptions{});
    EXPECT_TRUE(made->open());
    return made;
  }();
  return *module;
}

std::string rendered(const irsignal::Signal& signal) {
  std::string text;
  EXPECT_TRUE(irsignal::signalToPronto(signal, &text));
  return text;
}

std::string encoded(Protocol protocol, uint32_t d, uint32_t f, uint32_t t) {
  irsignal::Message message{protocol, {}};
  message.params.d = d, message.params.f = f, message.params.t = t;
  irsignal::Signal signal;
  EXPECT_TRUE(irsignal::encode(message, &signal));
  return rendered(signal);
}

// A capture no protocol names, each duration stretched by `stretch` percent.
std::string unnamed(int stretch) {
  irsignal::Signal signal{38000, 0, {}, {}};
  for (uint32_t us : {3000u, 1000u, 700u, 700u, 700u, 1600u, 1600u, 700u, 700u, 40000u}) {
    signal.once.push_back(us * static_cast<uint32_t>(100 + stretch) / 100);
  }
  return rendered(signal);
}

class LearnSessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModulePlugin& module = plugin();  // loaded first: it clears the simulator's settings
    std::string example = readFile(sourceFile("examples/living-room.remotes"));
    ASSERT_FALSE(example.empty()) << "TARVEX_SOURCE_DIR must name the source tree";
    file_ = folder_.file("living-room.remotes");
    writeFile(file_, example);
    queue_ = folder_.file("queue.txt");
    writeFile(queue_, "");
    host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "0");
    host::setEnv("TARVEX_SIM_LEARN_QUEUE", queue_.c_str());
    api_ = std::make_unique<ServeApi>(ServeConfig{file_, kToken, kPort}, &module);
  }
  void TearDown() override {
    // No learn of the plug-in's outlives the test: one still waiting takes
    // a press now.
    if (plugin().learnState().phase == LearnState::kWaiting) {
      writeFile(queue_, unnamed(0) + "\n");
      until("the plug-in's learn to end",
            [&] { return plugin().learnState().phase != LearnState::kWaiting; });
    }
    api_.reset();
    plugin().clearLearn();
    host::setEnv("TARVEX_SIM_LEARN_QUEUE", "");
    host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "");
  }

  json ask(const std::string& target, const json& body = nullptr) {
    HttpRequest request;
    request.method = body.is_null() ? "GET" : "POST";
    request.target = target;
    request.host = "127.0.0.1:" + std::to_string(kPort);
    request.token = kToken;
    if (!body.is_null()) request.body = body.dump();
    HttpResponse response = api_->handle(request);
    json out = json::parse(response.body);
    out["status"] = response.status;
    return out;
  }
  json session(const std::string& tab = "tab-1") {
    return ask("/api/learn-remote?tab=" + tab)["session"];
  }
  json act(const std::string& action, json body = json::object(), const std::string& tab = "tab-1") {
    body["tab"] = tab;
    return ask("/api/learn-remote/" + action, body);
  }
  // Asks until `done` holds, as the page polls.
  static void until(const std::string& what, const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "timed out waiting for " << what;
  }
  json untilSession(const std::string& what, const std::function<bool(const json&)>& done,
                    const std::string& tab = "tab-1") {
    json s;
    until(what, [&] {
      s = session(tab);
      return done(s);
    });
    return s;
  }
  void queue(const std::vector<std::string>& presses) {
    std::string text;
    for (const std::string& p : presses) text += p + "\n";
    writeFile(queue_, text);
  }
  std::vector<std::string> commandsOf(const std::string& remote) {
    StoredRemotes model = readStoredRemotes(readFile(file_));
    std::vector<std::string> names;
    long at = model.find(remote);
    if (at < 0) return names;
    for (const StoredCommand& c : model.remotes[static_cast<size_t>(at)].commands) {
      names.push_back(c.name);
    }
    return names;
  }
  static std::string notes(const json& key) {
    std::string all;
    for (const json& note : key["notes"]) {
      all += note["kind"].get<std::string>() + ": " + note["text"].get<std::string>() + "\n";
    }
    return all;
  }

  TempFolder folder_;
  std::string file_, queue_;
  std::unique_ptr<ServeApi> api_;
};

const std::vector<std::string> kKeys = {"Power", "1", "2", "3", "4", "5", "Mute"};

TEST_F(LearnSessionsTest, AWholeRemoteIsWalkedWithItsChecksAndEachKeySavedWhenCaught) {
  queue({encoded(Protocol::kRc5, 0, 12, 0), encoded(Protocol::kRc5, 0, 12, 1),  // Power toggles
         encoded(Protocol::kRc5, 0, 1, 1),                                      // 1
         encoded(Protocol::kRc5, 0, 1, 0)});                                    // 2: 1 again
  json started = act("start", {{"remote", "Television"}, {"keys", kKeys}});
  ASSERT_EQ(started["status"], 200) << started.dump();
  EXPECT_EQ(started["session"]["count"], 7);
  EXPECT_EQ(started["session"]["prompt"], "Press Power on the remote...");

  json s = untilSession("the duplicate's question", [](const json& s) {
    return s["phase"] == "question";
  });
  EXPECT_EQ(s["key"], 2);
  EXPECT_EQ(s["question"]["kind"], "same");
  EXPECT_EQ(s["question"]["keep"], "Keep it all the same");
  EXPECT_THAT(s["question"]["text"].get<std::string>(),
              HasSubstr("2 sends what 1 sends (RC5 D=0 F=1 T=0), learned already"));
  EXPECT_THAT(notes(s["keys"][0]), HasSubstr("second: Power is RC5, which toggles"));
  EXPECT_THAT(notes(s["keys"][0]), HasSubstr("second: Power toggles: RC5 D=0 F=12 T=0, then RC5 D=0 F=12 T=1"));
  EXPECT_EQ(s["keys"][0]["caught"], "Caught: RC5 D=0 F=12 T=0 (once: the frame; repeat: the frame)");
  EXPECT_THAT(s["keys"][0]["saved"].get<std::string>(), HasSubstr("as a new remote."));
  EXPECT_EQ(s["saves"], 2);
  // Each key is in the file as soon as it is caught, before the file's
  // last block.
  EXPECT_THAT(commandsOf("Television"), ElementsAre("Power", "1"));
  EXPECT_EQ(readStoredRemotes(readFile(file_)).remotes.back().name, "TV");

  // Learned again: "2"; "3" of another device; "4" skipped; "5" a wrong
  // key gone back to from Mute; Mute twice, no protocol naming it.
  queue({encoded(Protocol::kRc5, 0, 2, 1), encoded(Protocol::kRc5, 3, 3, 0)});
  act("answer", {{"answer", "again"}});
  s = untilSession("key 4", [](const json& s) { return s["key"] == 4 && s["started"] == true; });
  EXPECT_EQ(notes(s["keys"][2]), "") << "learned again: nothing to say of it now";
  EXPECT_THAT(notes(s["keys"][3]),
              HasSubstr("device: 3 is RC5 D=3, where the keys before are RC5 D=0: another remote "
                        "in your hand?"));
  s = act("skip")["session"];
  EXPECT_EQ(s["key"], 5);
  EXPECT_EQ(s["keys"][4]["status"], "skipped");
  queue({encoded(Protocol::kRc5, 0, 50, 1)});
  s = untilSession("Mute", [](const json& s) { return s["key"] == 6; });
  s = act("back")["session"];
  EXPECT_EQ(s["key"], 5);
  queue({encoded(Protocol::kRc5, 0, 5, 0), unnamed(0), unnamed(6)});
  s = untilSession("the end", [](const json& s) { return s["phase"] == "ended"; });
  EXPECT_FALSE(s["stopped"].get<bool>());
  EXPECT_THAT(notes(s["keys"][6]), HasSubstr("second: The two presses agree: their average is stored."));
  EXPECT_EQ(s["summary"],
            "6 of 7 keys of Television learned and saved to living-room.remotes; skipped: 4.");
  EXPECT_THAT(commandsOf("Television"), ElementsAre("Power", "1", "2", "3", "5", "Mute"));
  StoredRemotes model = readStoredRemotes(readFile(file_));
  EXPECT_EQ(model.remotes[static_cast<size_t>(model.find("Television"))].commands[4].codes[0],
            encoded(Protocol::kRc5, 0, 5, 0))
      << "the key gone back to holds its second capture";
  EXPECT_TRUE(scanRemoteFile(readFile(file_)).problems.empty());

  // The session is the tab's: kept over a reload, nothing to another tab.
  EXPECT_EQ(session()["summary"], s["summary"]);
  EXPECT_TRUE(session("tab-2").is_null());
  EXPECT_EQ(act("skip", json::object(), "tab-2")["status"], 409);

  // Started again, it goes on from the first key the remote lacks (and
  // checks the toggle again).
  queue({encoded(Protocol::kRc5, 0, 4, 0), encoded(Protocol::kRc5, 0, 4, 1)});
  s = act("start", {{"remote", "Television"}, {"keys", kKeys}})["session"];
  EXPECT_EQ(s["key"], 4);
  EXPECT_THAT(s["intro"].get<std::string>(),
              HasSubstr("Television has 6 of them already: going on from key 5, 4"));
  s = untilSession("the end", [](const json& s) { return s["phase"] == "ended"; });
  EXPECT_EQ(s["keys"][0]["status"], "inremote");
  EXPECT_THAT(commandsOf("Television"), ElementsAre("Power", "1", "2", "3", "4", "5", "Mute"));
}

TEST_F(LearnSessionsTest, AStopThrowsAwayWhatItsLearnCatchesAndRefusesWhatCannotBeLearned) {
  struct Refused {
    const char* what;
    json body;
    const char* says;
  };
  const std::vector<Refused> refused = {
      {"a key twice", {{"remote", "Fan"}, {"keys", {"Power", "Power"}}}, "named twice"},
      {"a name with a blank", {{"remote", "Fan"}, {"keys", {"Speed Up"}}}, "blank"},
      {"no keys", {{"remote", "Fan"}, {"keys", json::array()}}, "No key is named"},
      {"a remote of two words", {{"remote", "My Fan"}, {"keys", {"Power"}}}, ""},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    json answer = act("start", r.body);
    EXPECT_EQ(answer["status"], 400);
    EXPECT_THAT(answer["error"].get<std::string>(), HasSubstr(r.says));
  }
  std::string before = readFile(file_);
  json s = act("start", {{"remote", "Fan"}, {"keys", {"Power", "Speed"}}})["session"];
  EXPECT_EQ(s["phase"], "listening");
  EXPECT_EQ(act("start", {{"remote", "Fan"}, {"keys", {"Power"}}})["status"], 409);
  s = act("stop")["session"];
  EXPECT_EQ(s["phase"], "ended");
  EXPECT_THAT(s["summary"].get<std::string>(),
              HasSubstr("Stopped at key 1 of 2 (Power): every key caught so far is saved"));
  // The learn given up runs on in the plug-in; its press is not kept.
  queue({encoded(Protocol::kNec1, 4, 8, 0)});
  until("the press", [&] {
    session();
    return plugin().learnState().phase == LearnState::kIdle && readFile(queue_).empty();
  });
  EXPECT_EQ(readFile(file_), before);
}

// A code caught by the page's learn of one command waits for its tab, which
// may be closed: another tab's session learns all the same, and the code
// still waits.
TEST_F(LearnSessionsTest, ASessionLearnsWhileAnotherTabsCaughtCodeWaits) {
  const std::string code = encoded(Protocol::kNec1, 4, 8, 0);
  queue({code});
  json started = ask("/api/learn", {{"tab", "tab-a"}, {"remote", "Receiver"}, {"command", "Night"}});
  ASSERT_EQ(started["status"], 200) << started.dump();
  until("the press", [&] { return plugin().learnState().phase == LearnState::kCaught; });
  json s = act("start", {{"remote", "Fan"}, {"keys", {"Power"}}}, "tab-b")["session"];
  EXPECT_TRUE(s["started"].get<bool>()) << s.dump();
  json single = ask("/api/learn?tab=tab-a");
  EXPECT_EQ(single["phase"], "caught");
  EXPECT_EQ(single["code"]["text"], code);
}

TEST_F(LearnSessionsTest, IdentifyNamesTheCommandsThatSendAPress) {
  // Receiver VolumeUp of the example, pressed on its remote.
  StoredRemotes model = readStoredRemotes(readFile(file_));
  const std::string volumeUp = model.remotes[0].commands[1].codes[0];
  queue({volumeUp, encoded(Protocol::kRc5, 9, 9, 0)});
  const json tab = {{"tab", "tab-1"}};
  EXPECT_EQ(ask("/api/identify", tab)["status"], 200);
  json found;
  until("the press", [&] {
    found = ask("/api/identify?tab=tab-1");
    return found["phase"] != "waiting";
  });
  ASSERT_EQ(found["phase"], "done") << found.dump();
  EXPECT_TRUE(found["found"].get<bool>());
  EXPECT_THAT(found["lines"][0].get<std::string>(),
              HasSubstr("It is Receiver VolumeUp (line "));
  EXPECT_EQ(found["matches"][0]["commandName"], "VolumeUp");
  EXPECT_EQ(ask("/api/identify?tab=tab-2")["phase"], "idle");

  ask("/api/identify", tab);
  until("the press", [&] {
    found = ask("/api/identify?tab=tab-1");
    return found["phase"] != "waiting";
  });
  EXPECT_FALSE(found["found"].get<bool>());
  EXPECT_THAT(found["lines"][0].get<std::string>(), HasSubstr("Nothing in living-room.remotes is like it"));
}

TEST_F(LearnSessionsTest, PlayFlipsTheToggleOnEachNewPress) {
  writeFile(file_, crlf("TV 0 0\nChannelUp " + encoded(Protocol::kRc5, 0, 32, 0) + "\n"));
  json body = {{"remote", "TV"}, {"command", "ChannelUp"}};
  json first = ask("/api/play", body);
  EXPECT_EQ(first["status"], 200) << first.dump();
  EXPECT_THAT(first["said"].get<std::string>(), Not(HasSubstr("new press")));
  json second = ask("/api/play", body);
  EXPECT_THAT(second["said"].get<std::string>(),
              HasSubstr("as a new press of the key: RC5 D=0 F=32 T=1, the toggle flipped"));
  json third = ask("/api/play", body);
  EXPECT_THAT(third["said"].get<std::string>(), HasSubstr("RC5 D=0 F=32 T=0"));
}

}  // namespace
