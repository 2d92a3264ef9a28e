// A whole remote learned in one sitting, in process: irhost's session drives
// the real plug-in module and the simulated transceiver beside the test,
// whose learn queue hands out each press at once, and a script answers the
// prompts. A 40-key TV remote of RC5 codes is learned with the slips a user
// makes (a duplicate, a key of another device, a garbled capture, a skip, a
// back, a code no protocol names) and left at key 20, then learned on to the
// end; the file must hold every key once, in order, and each key must be
// found again by what it sends. Then a toggling key played as new presses,
// as the remote sends them.
#include "commands/learn_remote.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "codes/key_match.h"
#include "commands/key_lists.h"
#include "commands/play.h"
#include "files/remote_file_check.h"
#include "files/stored_remotes.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "os/host_os.h"
#include "support/sim_driver.h"
#include "support/test_files.h"

namespace {

using irsignal::Protocol;

std::string rendered(const irsignal::Signal& signal) {
  std::string text;
  EXPECT_TRUE(irsignal::signalToPronto(signal, &text));
  return text;
}

irsignal::Signal encoded(Protocol protocol, uint32_t d, uint32_t f, uint32_t t) {
  irsignal::Message message{protocol, {}};
  message.params.d = d, message.params.f = f, message.params.t = t;
  irsignal::Signal signal;
  EXPECT_TRUE(irsignal::encode(message, &signal));
  return signal;
}

// A capture no protocol names, each duration stretched by `stretch` percent.
std::string unnamed(int stretch) {
  irsignal::Signal signal{38000, 0, {}, {}};
  for (uint32_t us : {3000u, 1000u, 700u, 700u, 700u, 1600u, 1600u, 700u, 700u, 40000u}) {
    signal.once.push_back(us * static_cast<uint32_t>(100 + stretch) / 100);
  }
  return rendered(signal);
}

class LearnRemoteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string example = readFile(sourceFile("examples/living-room.remotes"));
    ASSERT_FALSE(example.empty()) << "TARVEX_SOURCE_DIR must name the source tree";
    file_ = folder_.file("living-room.remotes");
    writeFile(file_, example);
    queue_ = folder_.file("queue.txt");
    host::setEnv("TARVEX_SIM_DEVICES", "Tarvex,Tarvex-2");
    host::setEnv("TARVEX_SIM_LOG", "off");
    host::setEnv("TARVEX_SIM_LEARN_DELAY_MS", "0");
    host::setEnv("TARVEX_SIM_LEARN_QUEUE", queue_.c_str());
    std::vector<std::string> names;
    std::string notes, error;
    ASSERT_TRUE(keyNames("tv", false, &names, &notes, &error)) << error;
    keys_ = names;
    ASSERT_EQ(keys_.size(), 40u);
  }
  void TearDown() override { host::setEnv("TARVEX_SIM_LEARN_QUEUE", ""); }

  // The remote's press of the key with function `f`: RC5 of device 0, the
  // toggle flipping with each press as on a real remote.
  std::string press(uint32_t f, uint32_t device = 0) {
    toggle_ ^= 1;
    return rendered(encoded(Protocol::kRc5, device, f, toggle_ ^ 1));
  }

  // Runs a session with these presses queued and these answers typed;
  // `before` (where given) runs before each answer is read, with its index.
  SessionOutcome session(const std::vector<std::string>& presses,
                         const std::vector<std::string>& typed,
                         const std::function<void(size_t)>& before = nullptr) {
    std::string queue;
    for (const std::string& p : presses) queue += p + "\n";
    writeFile(queue_, queue);
    std::deque<std::string> answers(typed.begin(), typed.end());
    PluginSession plugin{GlobalOptions{}};
    EXPECT_TRUE(plugin.open());
    LearnRemoteOptions options;
    options.file = file_;
    options.remote = "Television";
    options.keys = "tv";
    size_t asked = 0;
    SessionOutcome outcome = learnRemote(&plugin, options, [&](std::string* line) {
      if (before) before(asked++);
      if (answers.empty()) return false;
      *line = answers.front();
      answers.pop_front();
      return true;
    });
    EXPECT_TRUE(answers.empty()) << answers.size() << " answers left over";
    EXPECT_EQ(readFile(queue_), "") << "presses left in the queue";
    return outcome;
  }

  const StoredRemote& television(const StoredRemotes& model) {
    long at = model.find("Television");
    EXPECT_GE(at, 0);
    return model.remotes[static_cast<size_t>(at < 0 ? 0 : at)];
  }

  std::vector<std::string> namesIn(const StoredRemote& remote) {
    std::vector<std::string> names;
    for (const StoredCommand& c : remote.commands) names.push_back(c.name);
    return names;
  }

  TempFolder folder_;
  std::string file_, queue_;
  std::vector<std::string> keys_;
  uint32_t toggle_ = 1;
};

TEST_F(LearnRemoteTest, FortyKeysWithTheSlipsAUserMakesThenGoneOnWith) {
  std::string garbled;  // key 12 with a stray pulse after its frame
  {
    irsignal::Signal signal = encoded(Protocol::kRc5, 0, 11, 0);
    signal.once.insert(signal.once.end(), {30, 20000});
    garbled = rendered(signal);
  }
  std::vector<std::string> presses, typed;
  auto learn = [&](const std::string& code) {
    typed.push_back("");
    presses.push_back(code);
  };
  learn(press(0));              // 1 Power, and its second press: it toggles
  presses.push_back(press(0));
  for (uint32_t f = 1; f <= 3; ++f) learn(press(f));
  learn(press(2));              // 5 "4": pressed "2" again, and learned again
  typed.push_back("a");
  learn(press(4));
  for (uint32_t f = 5; f <= 8; ++f) learn(press(f == 8 ? 50 : f));  // 9 "8": a wrong key...
  typed.push_back("b");         // ...gone back to at key 10, and learned again
  learn(press(8));
  learn(press(9));              // 10 "9"
  learn(press(10));             // 11 "0"
  typed.push_back("");          // 12 ChannelUp: garbled
  presses.push_back(garbled);
  for (uint32_t f = 12; f <= 13; ++f) learn(press(f));
  typed.push_back("s");         // 15 VolumeUp: skipped
  learn(unnamed(0));            // 16 VolumeDown: no protocol names it; twice, averaged
  presses.push_back(unnamed(8));
  learn(press(16));             // 17 Mute
  learn(press(17, 3));          // 18 Input: of another device
  learn(press(18));             // 19 Menu; the window closed at key 20
  SessionOutcome first = session(presses, typed);

  EXPECT_EQ(first.code, kExitOk);
  EXPECT_TRUE(first.stopped);
  ASSERT_EQ(first.keys.size(), 40u);
  EXPECT_TRUE(first.keys[0].toggles);
  EXPECT_EQ(first.keys[4].sameAs, "");  // learned again rather than kept
  EXPECT_TRUE(first.keys[11].garbled);
  EXPECT_EQ(first.keys[14].kind, KeyOutcome::kSkipped);
  EXPECT_TRUE(first.keys[15].averaged);
  EXPECT_FALSE(first.keys[15].toggles);
  EXPECT_TRUE(first.keys[17].otherDevice);
  EXPECT_FALSE(first.keys[16].otherDevice);
  EXPECT_EQ(first.keys[18].kind, KeyOutcome::kLearned);
  EXPECT_EQ(first.keys[19].kind, KeyOutcome::kNotReached);

  // What was caught before the window closed is in the file: keys 1 to 19
  // but the one skipped, in order, before the file's last block.
  StoredRemotes stopped = readStoredRemotes(readFile(file_));
  std::vector<std::string> expected(keys_.begin(), keys_.begin() + 19);
  expected.erase(expected.begin() + 14);
  EXPECT_EQ(namesIn(television(stopped)), expected);
  EXPECT_EQ(stopped.remotes.back().name, "TV");
  KeyPrint eight = keyPrint(television(stopped).commands[8].codes[0]);
  EXPECT_EQ(eight.message.params.f, 8u) << "the key gone back to holds its second capture";

  // Started again: it goes on from VolumeUp (whose toggle this session
  // checks again), passes the keys learned, and learns the rest.
  presses.clear();
  typed.clear();
  learn(press(14));
  presses.push_back(press(14));
  for (uint32_t f = 19; f < 40; ++f) learn(press(f));
  SessionOutcome second = session(presses, typed);
  EXPECT_EQ(second.code, kExitOk);
  EXPECT_FALSE(second.stopped);
  EXPECT_EQ(second.keys[0].kind, KeyOutcome::kInRemote);
  EXPECT_EQ(second.keys[14].kind, KeyOutcome::kLearned);
  EXPECT_EQ(second.keys[16].kind, KeyOutcome::kInRemote);
  EXPECT_EQ(second.keys[39].kind, KeyOutcome::kLearned);

  std::string bytes = readFile(file_);
  EXPECT_TRUE(scanRemoteFile(bytes).problems.empty());
  StoredRemotes done = readStoredRemotes(bytes);
  const StoredRemote& learned = television(done);
  EXPECT_EQ(namesIn(learned), keys_);

  // Each key is found again by what it sends, and by nothing else.
  long at = done.find("Television");
  for (size_t c = 0; c < learned.commands.size(); ++c) {
    SCOPED_TRACE(learned.commands[c].name);
    Identified found = identifyKey(done, keyPrint(learned.commands[c].codes[0]));
    ASSERT_EQ(found.same.size(), 1u);
    EXPECT_EQ(found.same[0].remote, static_cast<size_t>(at));
    EXPECT_EQ(found.same[0].command, c);
  }
  // A key of another remote of the make is not one of them.
  Identified other = identifyKey(done, keyPrint(press(5, 7)));
  EXPECT_TRUE(other.same.empty());
  EXPECT_EQ(other.nearest, at);
  EXPECT_FALSE(other.sameDevice);

  // All of them there: nothing to learn, and nothing taken from the queue.
  SessionOutcome third = session({}, {});
  EXPECT_EQ(third.code, kExitOk);
  EXPECT_EQ(third.keys[20].kind, KeyOutcome::kInRemote);
}

// Keys the user answers a question about: a duplicate kept all the same, a
// toggle's second press that sends another key (skipped), two presses of a
// code no protocol names that differ (learned again), and a stop in the
// middle of a question, which saves nothing of that key.
TEST_F(LearnRemoteTest, QuestionsAnsweredKeepSkipAgainOrStop) {
  std::vector<std::string> presses = {
      press(0),   press(0),                                 // Power, toggling
      press(0),                                             // "1": Power's, kept all the same
      rendered(encoded(Protocol::kRc6, 0, 2, 0)),           // "2": RC6, not seen to toggle,
      rendered(encoded(Protocol::kRc6, 0, 30, 1)),          // its second press another key
      unnamed(0), unnamed(60), unnamed(0), unnamed(3),      // "3": differ, again, agree
      press(0),                                             // "4": Power's; stopped there
  };
  std::vector<std::string> typed = {"", "", "k", "", "s", "", "a", "", "", "q"};
  SessionOutcome outcome = session(presses, typed);
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(outcome.keys[1].sameAs, "Power");
  EXPECT_EQ(outcome.keys[2].kind, KeyOutcome::kSkipped);
  EXPECT_TRUE(outcome.keys[2].otherDevice);
  EXPECT_TRUE(outcome.keys[3].averaged);
  EXPECT_EQ(outcome.keys[4].kind, KeyOutcome::kNotReached);
  StoredRemotes model = readStoredRemotes(readFile(file_));
  EXPECT_EQ(namesIn(television(model)), (std::vector<std::string>{"Power", "1", "3"}));
}

// A host application saves the file between two keys (it takes no lock):
// each key goes into the file as it is then, next to what the host saved;
// and where the file has become another system's file by the next key,
// that key is not saved, and the file is left as that program left it.
TEST_F(LearnRemoteTest, KeysGoIntoTheFileAsAHostLeftItBetweenThem) {
  std::string flipper = "Filetype: IR signals file\nVersion: 1\n";
  std::vector<std::string> presses = {press(0), press(0), press(1), press(2)};
  StoredRemotes keptDen;
  SessionOutcome outcome = session(presses, {"", "", ""}, [&](size_t answer) {
    if (answer == 1) {
      StoredRemotes model = readStoredRemotes(readFile(file_));
      StoredRemote& den = model.remotes.emplace_back();
      den.name = "Den";
      StoredCommand& on = den.commands.emplace_back();
      on.name = "On";
      on.codes.push_back("0000 006D 0000 0001 0010 0020");
      writeFile(file_, writeStoredRemotes(model));
    }
    if (answer == 2) {
      keptDen = readStoredRemotes(readFile(file_));
      writeFile(file_, flipper);
    }
  });
  // Key 2 went into the file with the host's remote, which stays the last.
  EXPECT_EQ(namesIn(television(keptDen)), (std::vector<std::string>{"Power", "1"}));
  ASSERT_FALSE(keptDen.remotes.empty());
  EXPECT_EQ(keptDen.remotes.back().name, "Den");
  EXPECT_EQ(outcome.code, kExitFile);
  EXPECT_EQ(outcome.keys[1].kind, KeyOutcome::kLearned);
  EXPECT_EQ(outcome.keys[2].kind, KeyOutcome::kNotReached);
  EXPECT_EQ(readFile(file_), flipper);
}

// Each press after the first sends the toggle flipped, as the remote
// does, and the file keeps the code it holds; a code without a toggle goes
// out as stored every time.
TEST(PlayPresses, FlipTheToggleOnEachNewPressAndLeaveTheFileAlone) {
  TempFolder folder;
  std::string file = folder.file("tv.remotes");
  std::string rc5 = rendered(encoded(Protocol::kRc5, 0, 12, 1));
  std::string nec = rendered(encoded(Protocol::kNec1, 4, 8, 0));
  std::string bytes = crlf("TV 0 0\nChannelUp " + rc5 + "\nPower " + nec + "\n");
  writeFile(file, bytes);
  SimDriver sim;  // the module the plug-in loads: one state, its counters to read
  ASSERT_TRUE(sim.loaded());
  {
    TransmitLog log;
    PluginSession plugin{GlobalOptions{}};
    ASSERT_TRUE(plugin.open());
    PlayOutcome played = playCommand(plugin, log, file, "TV", "ChannelUp", 4, 2);
    EXPECT_EQ(played.code, kExitOk) << played.said;
    EXPECT_NE(played.said.find("2 presses, the toggle flipped on each as the remote flips it "
                               "(RC5 D=0 F=12 T=1, RC5 D=0 F=12 T=0)"),
              std::string::npos)
        << played.said;
    EXPECT_EQ(sim.query<uint32_t>("tarvexSimTransmitCount"), 2u);
    irsignal::Decoded last;
    ASSERT_TRUE(irsignal::decodePronto(sim.text("tarvexSimLastCode"), &last));
    EXPECT_EQ(last.message.params.t, 0u);
    EXPECT_EQ(last.message.params.f, 12u);

    played = playCommand(plugin, log, file, "TV", "Power", 4, 3);
    EXPECT_EQ(played.code, kExitOk) << played.said;
    EXPECT_EQ(sim.query<uint32_t>("tarvexSimTransmitCount"), 5u);
    EXPECT_EQ(sim.text("tarvexSimLastCode"), nec);
  }
  EXPECT_EQ(readFile(file), bytes);
}

}  // namespace
