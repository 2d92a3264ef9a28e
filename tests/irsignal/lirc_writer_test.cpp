// The lircd.conf writer: the file it writes, the round trip through the
// reader, and what it says about what a raw_codes remote cannot hold.
// (lirc_reference_test has irsimsend send what it writes.)
#include "irsignal/lirc_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "irsignal/lirc.h"
#include "irsignal/signal_print.h"

namespace irsignal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Signal signal(uint32_t carrierHz, Durations once, Durations repeat, uint32_t dutyCycle = 0) {
  Signal result;
  result.carrierHz = carrierHz;
  result.dutyCycle = dutyCycle;
  result.once = std::move(once);
  result.repeat = std::move(repeat);
  return result;
}

std::vector<std::string> describe(const std::vector<LircNote>& notes) {
  std::vector<std::string> lines;
  for (const LircNote& note : notes) lines.push_back(describeNote(note));
  return lines;
}

// Every key read back from `text`, by remote and key name.
std::map<std::string, Signal> readBack(const std::string& text) {
  LircSignals read = readLirc(text);
  EXPECT_THAT(describe(read.notes), IsEmpty());
  std::map<std::string, Signal> keys;
  for (const LircRemoteSignals& remote : read.remotes) {
    for (const LircKey& key : remote.keys) keys[remote.name + " " + key.name] = key.signal;
  }
  return keys;
}

TEST(LircWriter, WritesRawCodesWithTheirCarrier) {
  std::vector<LircNote> notes;
  std::string text =
      writeLirc({{"TV",
                  {{"Power", signal(38000, {9000, 4500, 560, 560, 560, 560, 560, 1690, 560, 40000},
                                    {9000, 4500, 560, 560, 560, 560, 560, 1690, 560, 40000}, 33)},
                   {"Mute", signal(38000, {}, {900, 450, 560, 39000}, 33)}}}},
                &notes);
  EXPECT_EQ(text,
            "# Raw codes with their carrier, for LIRC: written by the Tarvex IR tools.\n"
            "\n"
            "begin remote\n"
            "  name  TV\n"
            "  flags RAW_CODES\n"
            "  eps            30\n"
            "  aeps          100\n"
            "  frequency     38000\n"
            "  duty_cycle    33\n"
            "  gap           40000\n"
            "\n"
            "  begin raw_codes\n"
            "    name Power\n"
            "        9000    4500     560     560     560     560\n"
            "         560    1690     560\n"
            "    name Mute\n"
            "         900     450     560\n"
            "  end raw_codes\n"
            "end remote\n");
  EXPECT_THAT(describe(notes),
              ElementsAre("line 0: remote TV: key Mute: no once part: its repeat part is written, "
                          "which LIRC sends for a press too",
                          "line 0: remote TV: gap 40000 us after every code of remote TV, the "
                          "longest of their final spaces: 1 code had a shorter one"));
}

TEST(LircWriter, GivesBackWhatARawCodesRemoteCanHold) {
  const Durations frame = {2400, 600, 1200, 600, 600, 45000};
  const Durations ditto = {9000, 2250, 560, 96000};
  Durations twice = frame;
  twice.insert(twice.end(), frame.begin(), frame.end());
  std::vector<LircExportRemote> remotes = {
      {"Amp",
       {
           {"Same", signal(38000, frame, frame)},
           {"Twice", signal(38000, twice, frame)},  // LIRC's min_repeat 1
           {"Slow", signal(36000, {1000, 2000, 1000, 45000}, {1000, 2000, 1000, 45000}, 25)},
           {"Ditto", signal(38000, frame, ditto)},
       }},
      {"Amp", {{"Same", signal(40000, {100, 200, 300, 45000}, {100, 200, 300, 45000})}}},
      // Codes of one length in all, as CONST_LENGTH remotes send them.
      {"Nec",
       {{"Short", signal(38000, {560, 560, 560, 106320}, {560, 560, 560, 106320})},
        {"Long", signal(38000, {560, 1690, 560, 105190}, {560, 1690, 560, 105190})}}},
  };
  std::vector<LircNote> notes;
  std::string text = writeLirc(remotes, &notes);
  EXPECT_NE(text.find("flags RAW_CODES|CONST_LENGTH\n"), std::string::npos);
  std::map<std::string, Signal> keys = readBack(text);
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys["Nec Short"], remotes[2].keys[0].signal);
  EXPECT_EQ(keys["Nec Long"], remotes[2].keys[1].signal);
  EXPECT_EQ(keys["Amp Same"], remotes[0].keys[0].signal);
  EXPECT_EQ(keys["Amp_2 Twice"], remotes[0].keys[1].signal);
  EXPECT_EQ(keys["Amp_3 Slow"], remotes[0].keys[2].signal);
  // The ditto repeat cannot be held: LIRC repeats the whole code.
  EXPECT_EQ(keys["Amp Ditto"], signal(38000, frame, frame));
  EXPECT_EQ(keys["Amp_4 Same"], remotes[1].keys[0].signal);
  EXPECT_THAT(describe(notes),
              ElementsAre("line 0: remote Amp: key Ditto: its repeat part is not written: LIRC "
                          "sends the once part again for each repeat",
                          "line 0: remote Amp: keys at 38000 Hz, min_repeat 1 written as remote "
                          "Amp_2",
                          "line 0: remote Amp: keys at 36000 Hz, duty cycle 25 % written as "
                          "remote Amp_3",
                          "line 0: remote Amp: written as remote Amp_4"));
}

TEST(LircWriter, KeepsLongDurationsApart) {
  Signal slow = signal(38000, {4, 40008000, 2147483647, 50000}, {4, 40008000, 2147483647, 50000});
  std::map<std::string, Signal> keys = readBack(writeLirc({{"R", {{"K", slow}}}}));
  EXPECT_EQ(keys["R K"], slow);
}

TEST(LircWriter, MakesNamesFitAndLeavesOutWhatLircRefuses) {
  const Durations ok = {500, 500, 500, 30000};
  std::vector<LircNote> notes;
  std::string text = writeLirc({{"Living room",
                                 {{"Vol up", signal(38000, ok, ok)},
                                  {"Vol_up", signal(38000, ok, ok)},
                                  {"VOL_UP", signal(38000, ok, ok)},
                                  {"#1", signal(38000, ok, ok)},
                                  {"", signal(38000, ok, ok)},
                                  {"Zero", signal(38000, {500, 0, 500, 30000}, {})},
                                  {"Odd", signal(38000, {500, 500, 500}, {})},
                                  {"Empty", signal(38000, {}, {})}}},
                                {"Nothing", {{"Empty", signal(38000, {}, {})}}}},
                               &notes);
  std::map<std::string, Signal> keys = readBack(text);
  std::vector<std::string> names;
  for (const auto& [name, unused] : keys) names.push_back(name);
  // LIRC finds keys in any letter case: VOL_UP would send Vol_up's code.
  EXPECT_THAT(names, ElementsAre("Living_room VOL_UP_3", "Living_room Vol_up",
                                 "Living_room Vol_up_2", "Living_room _#1", "Living_room unnamed"));
  EXPECT_THAT(describe(notes),
              ElementsAre("line 0: remote Living room: key Vol up: written as Vol_up",
                          "line 0: remote Living room: key Vol_up: written as Vol_up_2",
                          "line 0: remote Living room: key VOL_UP: written as VOL_UP_3",
                          "line 0: remote Living room: key #1: written as _#1",
                          "line 0: remote Living room: a key without a name written as unnamed",
                          "line 0: remote Living room: key Zero: not written: a duration of 0, "
                          "which LIRC refuses",
                          "line 0: remote Living room: key Odd: not written: its durations are "
                          "not in mark and space pairs",
                          "line 0: remote Living room: key Empty: not written: no durations",
                          "line 0: remote Living room: written as remote Living_room",
                          "line 0: remote Nothing: key Empty: not written: no durations",
                          "line 0: remote Nothing: no key to write: the remote is left out"));
}

}  // namespace
}  // namespace irsignal
