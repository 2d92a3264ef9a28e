// The lircd.conf writer: the file it writes, the round trip through the
// reader, and what it says about what a raw_codes remote cannot hold.
// (lirc_reference_test has irsimsend send what it writes.)
#include "irsignal/lirc_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "irsignal/lirc.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"
#include "irsignal/signal_print.h"

namespace irsignal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the writer in two ways: by comparing its text with whole expected files, and by reading
// that text back into signals. Inputs are built by hand from a carrier, a once part, a repeat part
// and an optional duty cycle, or encoded from a protocol message and passed through Pronto.
// writeLirc turns them into text, readBack turns the text into a map of keys, and the tests
// compare those with the inputs, exactly or within one carrier period. Notes go into a vector the
// test owns and are compared as text, so a change of wording or order fails too.
Signal signal(uint32_t carrierHz, Durations once, Durations repeat, uint32_t dutyCycle = 0) {
  Signal result;
  result.carrierHz = carrierHz;
  result.dutyCycle = dutyCycle;
  result.once = std::move(once);
  result.repeat = std::move(repeat);
  return result;
}

// Keeps the order of the notes, so ElementsAre on the result also fixes the order in which they
// were reported.
std::vector<std::string> describe(const std::vector<LircNote>& notes) {
  std::vector<std::string> lines;
  for (const LircNote& note : notes) lines.push_back(describeNote(note));
  return lines;
}

// Every key read back from `text`, by remote and key name.
std::map<std::string, Signal> readBack(const std::string& text) {
  // The reader must have nothing to remark on, so a test that calls this also checks that the
  // written file parses without notes. EXPECT lets the keys be returned even when that fails.
  LircSignals read = readLirc(text);
  EXPECT_THAT(describe(read.notes), IsEmpty());
  std::map<std::string, Signal> keys;
  for (const LircRemoteSignals& remote : read.remotes) {
    // Remote and key are joined by one space, as in "Amp Same". If a name were written twice in
    // one remote, the later key would replace the earlier one here, and a check on the number of
    // keys would show it.
    for (const LircKey& key : remote.keys) keys[remote.name + " " + key.name] = key.signal;
  }
  return keys;
}

// The final space of a code is not among its raw durations but becomes the gap of the remote.
// Power has ten durations, and nine are printed. One gap serves both keys, so the longer of 40000
// and 39000 is taken and Mute's shorter space is reported.
TEST(LircWriter, WritesRawCodesWithTheirCarrier) {
  std::vector<LircNote> notes;
  std::string text =
      writeLirc({{"TV",
                  {{"Power", signal(38000, {9000, 4500, 560, 560, 560, 560, 560, 1690, 560, 40000},
                                    {9000, 4500, 560, 560, 560, 560, 560, 1690, 560, 40000}, 33)},
                   {"Mute", signal(38000, {}, {900, 450, 560, 39000}, 33)}}}},
                &notes);
  EXPECT_EQ(text,
            "# Remotes for LIRC, written by the Tarvex IR tools.\n"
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

// A protocol message as a remote file holds it: rendered, then rounded to
// the carrier periods of its Pronto code.
Signal message(Protocol protocol, uint32_t d, uint32_t s, uint32_t f) {
  // The trip through Pronto matters because it rounds the durations to whole carrier periods, and
  // the expected numbers below rest on that. The checks are EXPECT because ASSERT cannot be used
  // in a function that returns a value; after a failure the signal returned may be empty or
  // partial.
  Message m{protocol, {}};
  m.params.d = d;
  m.params.s = s;
  m.params.f = f;
  Signal rendered, back;
  std::string text;
  EXPECT_TRUE(encode(m, &rendered));
  EXPECT_TRUE(signalToPronto(rendered, &text));
  EXPECT_TRUE(prontoToSignal(text, &back));
  return back;
}

// Whether every duration of `back` is within a period of `signal`'s.
bool withinAPeriod(const Signal& back, const Signal& signal) {
  // Rounded up, so the tolerance is never less than a true period: at 38381 Hz a period is about
  // 26.05 us and 27 is allowed. The carrier must not be 0, since it is the divisor.
  uint32_t period = (1000000 + signal.carrierHz - 1) / signal.carrierHz;
  auto near = [period](const Durations& a, const Durations& b) {
    // Lists of different length never match, and this check also keeps b[i] below within bounds.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      // The smaller value is taken from the larger, so the difference cannot wrap below zero in
      // unsigned arithmetic.
      if ((a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]) > period) return false;
    }
    return true;
  };
  // Only durations get the tolerance. The carrier must come back exactly, and the duty cycle is
  // not compared.
  return back.carrierHz == signal.carrierHz && near(back.once, signal.once) &&
         near(back.repeat, signal.repeat);
}

// The timing is the codes' own, in whole carrier periods (the frame's whole
// length the constant one, the repeat code its own gap), so that LIRC sends
// the very durations.
TEST(LircWriter, DescribesProtocolMessagesByBitsAsIrrecordDoes) {
  // NEC sends each byte lowest bit first, so the codes show the bits reversed: device 4 becomes
  // 0x20 and 251 becomes 0xDF, which gives pre_data 0x20DF. Function 8 becomes 0x10, followed by
  // its complement 0xEF. Both keys share the first 16 bits, so these are written once and each key
  // keeps only its own 16.
  std::vector<LircNote> notes;
  std::string text = writeLirc({{"TV",
                                 {{"Power", message(Protocol::kNec1, 4, 251, 8)},
                                  {"Mute", message(Protocol::kNec1, 4, 251, 9)}}}},
                               &notes);
  EXPECT_EQ(text,
            "# Remotes for LIRC, written by the Tarvex IR tools.\n"
            "\n"
            "begin remote\n"
            "  name  TV\n"
            "  bits          16\n"
            "  flags SPACE_ENC|CONST_LENGTH\n"
            "  eps            30\n"
            "  aeps          100\n"
            "\n"
            "  header        9015 4507\n"
            "  one           573 1694\n"
            "  zero          573 573\n"
            "  ptrail        573\n"
            "  repeat        9015 2267\n"
            "  pre_data_bits 16\n"
            "  pre_data      0x20DF\n"
            "  gap           108462\n"
            "  repeat_gap    96167\n"
            "  frequency     38381\n"
            "\n"
            "  begin codes\n"
            "    Power                    0x10EF\n"
            "    Mute                     0x906F\n"
            "  end codes\n"
            "end remote\n");
  EXPECT_THAT(describe(notes), IsEmpty());
}

// Each protocol that LIRC sends by bits comes back from the remote written
// for it within a carrier period, once and repeat part (Sharp's and
// Denon's repeat the flipped frame and the frame, by toggle_mask); RC5x,
// whose frame LIRC cannot describe, and a capture whose durations stray go
// as raw codes.
TEST(LircWriter, GivesEveryMessageBackFromItsDescriptionOrWritesItRaw) {
  // The flag described says whether the writer is expected to describe the message by bits; false
  // means it must fall back to raw codes.
  struct Case {
    Protocol protocol;
    uint32_t d, s, f;
    bool described;
  } cases[] = {
      {Protocol::kNec1, 4, 251, 8, true},         {Protocol::kNec2, 4, 251, 8, true},
      {Protocol::kNec1F16, 4, 251, 0x1234, true}, {Protocol::kNecx1, 7, 7, 9, true},
      {Protocol::kNecx2, 7, 7, 9, true},          {Protocol::kPioneer, 170, 85, 3, true},
      {Protocol::kAiwa, 118, 3, 40, true},        {Protocol::kRc5, 5, 0, 70, true},
      {Protocol::kRc6, 4, 0, 200, true},          {Protocol::kRc6620, 4, 9, 200, true},
      {Protocol::kMce, 15, 12, 13, true},         {Protocol::kSony12, 1, 0, 21, true},
      {Protocol::kSony15, 164, 0, 21, true},      {Protocol::kSony20, 26, 70, 21, true},
      {Protocol::kJvc, 3, 0, 23, true},           {Protocol::kPanasonic, 160, 0, 61, true},
      {Protocol::kSharp, 1, 0, 22, true},         {Protocol::kDenon, 4, 0, 99, true},
      {Protocol::kRca, 15, 0, 84, true},          {Protocol::kRca38, 3, 0, 84, true},
      {Protocol::kSamsung36, 7, 7, 2, true},      {Protocol::kMitsubishi, 71, 0, 9, true},
      {Protocol::kRc5x, 5, 33, 2, false},
  };
  for (const Case& c : cases) {
    // Names the protocol in any failure below, since all cases run through the same lines.
    SCOPED_TRACE(protocolInfo(c.protocol).name);
    Signal key = message(c.protocol, c.d, c.s, c.f);
    std::string text = writeLirc({{"R", {{"K", key}}}});
    // Compares two truth values, so it fails both when a describable message goes out raw and when
    // RC5x is described by bits.
    EXPECT_EQ(text.find("RAW_CODES") == std::string::npos, c.described) << text;
    std::map<std::string, Signal> back = readBack(text);
    // Looked up with count first, because back["R K"] would insert an empty signal for a missing
    // key and hide what went wrong.
    ASSERT_EQ(back.count("R K"), 1u) << text;
    // For RC5x the check stops at the key being there; its timing is not compared.
    if (c.described) {
      EXPECT_TRUE(withinAPeriod(back["R K"], key)) << text;
    }
  }
  // A captured NEC code: decoded as NEC1, but its durations stray further.
  Signal captured = message(Protocol::kNec1, 4, 251, 8);
  // Index 3 is the space of the first data bit, after the header pair and the first mark. Device 4
  // starts with a 0 bit, whose space is 573 us, so it becomes 663, well beyond the 27 us of a
  // carrier period.
  captured.once[3] += 90;
  std::string text = writeLirc({{"R", {{"K", captured}}}});
  EXPECT_NE(text.find("RAW_CODES"), std::string::npos);
  // And every key raw, as before, when asked to.
  text = writeLirc({{"R", {{"K", message(Protocol::kNec1, 4, 251, 8)}}}}, nullptr, true);
  EXPECT_NE(text.find("RAW_CODES"), std::string::npos);
}

// Uses exact equality, not a tolerance, since raw codes hold the durations as they are. Carrier,
// duty cycle and min_repeat belong to a whole remote, so keys that differ in one of them are split
// into further remotes.
TEST(LircWriter, GivesBackWhatARawCodesRemoteCanHold) {
  const Durations frame = {2400, 600, 1200, 600, 600, 45000};
  const Durations ditto = {9000, 2250, 560, 96000};
  Durations twice = frame;
  // The once part is now the frame two times and the repeat part the frame once, so a press sends
  // one repeat at least: min_repeat 1.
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
  // Short and Long end in different spaces, 106320 and 105190, yet both last 108000 us in all
  // (1680 + 106320 and 2810 + 105190). With CONST_LENGTH one gap fits both without loss.
  EXPECT_NE(text.find("flags RAW_CODES|CONST_LENGTH\n"), std::string::npos);
  std::map<std::string, Signal> keys = readBack(text);
  // Four keys of the first Amp, one of the second and two of Nec. A name used twice would lower
  // the count.
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys["Nec Short"], remotes[2].keys[0].signal);
  EXPECT_EQ(keys["Nec Long"], remotes[2].keys[1].signal);
  EXPECT_EQ(keys["Amp Same"], remotes[0].keys[0].signal);
  EXPECT_EQ(keys["Amp_2 Twice"], remotes[0].keys[1].signal);
  EXPECT_EQ(keys["Amp_3 Slow"], remotes[0].keys[2].signal);
  // The ditto repeat cannot be held: LIRC repeats the whole code.
  EXPECT_EQ(keys["Amp Ditto"], signal(38000, frame, frame));
  // The splits of the first Amp have already taken Amp_2 and Amp_3, so the second remote of that
  // name becomes Amp_4.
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

// Raw durations are set in columns eight wide, and 40008000 fills its column. Without a space kept
// between them, 4 and 40008000 would run together and read back as 440008000. 2147483647 is wider
// than the column and is the largest signed 32-bit value.
TEST(LircWriter, KeepsLongDurationsApart) {
  Signal slow = signal(38000, {4, 40008000, 2147483647, 50000}, {4, 40008000, 2147483647, 50000});
  std::map<std::string, Signal> keys = readBack(writeLirc({{"R", {{"K", slow}}}}));
  EXPECT_EQ(keys["R K"], slow);
}

// Keys with a usable signal are kept and renamed where needed, while keys without one are dropped
// with a note. VOL_UP gets _3 because VOL_UP_2 would equal Vol_up_2 when letter case is ignored.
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
  // The map sorts by byte value, not by order in the file: capitals come before the underscore,
  // and the underscore before small letters.
  for (const auto& [name, unused] : keys) names.push_back(name);
  // LIRC finds keys in any letter case: VOL_UP would send Vol_up's code.
  EXPECT_THAT(names, ElementsAre("Living_room VOL_UP_3", "Living_room Vol_up",
                                 "Living_room Vol_up_2", "Living_room _#1", "Living_room unnamed"));
  // Notes use the names as given, "Living room" and not Living_room, so they can be matched to the
  // input. Notes on keys come before the note on their remote.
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
