// The lircd.conf reader and renderer on small remotes written for the case.
// The expected durations were taken from LIRC's irsimsend for the same
// remotes, so that the renderer's quirks stay pinned where irsimsend is not
// installed (lirc_reference_test compares against it where it is).
#include "irsignal/lirc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "irsignal/signal_print.h"

namespace irsignal {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// "+9000 -4500 +560" as durations.
Durations durations(const std::string& text) {
  std::istringstream in(text);
  Durations result;
  std::string word;
  while (in >> word) result.push_back(static_cast<uint32_t>(std::stoul(word.substr(1))));
  return result;
}

std::string remote(const std::string& fields, const std::string& codes) {
  return "begin remote\n  name T\n" + fields + "\n  begin codes\n" + codes +
         "\n  end codes\nend remote\n";
}

const LircKey* findKey(const LircSignals& signals, const std::string& name) {
  for (const LircRemoteSignals& remote : signals.remotes) {
    for (const LircKey& key : remote.keys) {
      if (key.name == name) return &key;
    }
  }
  return nullptr;
}

// What irsimsend sent for one press of key K (-c 2: once and a repeat).
struct Golden {
  const char* what;
  const char* fields;
  const char* code;
  const char* once;
  const char* repeat;
};

const char kFrameFields[] =
    "  bits 4\n  header 9000 4500\n  one 500 1500\n  zero 500 500\n  ptrail 600\n"
    "  plead 700\n  pre 1100 1200\n  post 1300 1400\n  pre_data_bits 2\n  pre_data 0x2\n"
    "  post_data_bits 2\n  post_data 0x1\n  foot 3000 3100\n";

const Golden kGoldens[] = {
    {"every part of a frame, and a repeat code", "flags SPACE_ENC\nrepeat 8000 2000\ngap 30000",
     "0xA",
     "+9000 -4500 +1200 -1500 +500 -500 +1100 -1200 +500 -1500 +500 -500 +500 -1500 +500 -500 "
     "+1300 -1400 +500 -500 +500 -1500 +600 -3100 +3000 -30000",
     "+8700 -2000 +600 -30000"},
    {"REPEAT_HEADER, CONST_LENGTH and repeat_gap",
     "flags SPACE_ENC|REPEAT_HEADER|CONST_LENGTH\nrepeat 8000 2000\ngap 60000\nrepeat_gap 11111",
     "0xA",
     "+9000 -4500 +1200 -1500 +500 -500 +1100 -1200 +500 -1500 +500 -500 +500 -1500 +500 -500 "
     "+1300 -1400 +500 -500 +500 -1500 +600 -3100 +3000 -22100",
     "+9000 -4500 +8700 -2000 +600 -11111"},
};

// Remotes whose fields are written out whole.
const Golden kWholeGoldens[] = {
    {"NO_FOOT_REP under CONST_LENGTH",
     "bits 4\nflags SPACE_ENC|NO_FOOT_REP|CONST_LENGTH\nheader 9000 4500\none 500 1500\n"
     "zero 500 500\nptrail 600\nfoot 3000 3100\ngap 40000",
     "0xA", "+9000 -4500 +500 -1500 +500 -500 +500 -1500 +500 -500 +600 -3100 +3000 -13800",
     "+9000 -4500 +500 -1500 +500 -500 +500 -1500 +500 -500 +600 -19900"},
    {"NO_HEAD_REP takes the header out of a constant length, and min_repeat joins the press",
     "bits 4\nflags SPACE_ENC|NO_HEAD_REP|CONST_LENGTH\nheader 9000 4500\none 500 1500\n"
     "zero 500 500\nptrail 600\nmin_repeat 1\ngap 40000",
     "0xA",
     "+9000 -4500 +500 -1500 +500 -500 +500 -1500 +500 -500 +600 -33400 "
     "+500 -1500 +500 -500 +500 -1500 +500 -500 +600 -33400",
     "+500 -1500 +500 -500 +500 -1500 +500 -500 +600 -33400"},
    {"the last space of a frame gives way to the gap",
     "bits 8\nflags SPACE_ENC\nheader 9000 4500\none 500 1500\nzero 500 500\ngap 30000", "0x81",
     "+9000 -4500 +500 -1500 +500 -500 +500 -500 +500 -500 +500 -500 +500 -500 +500 -500 +500 "
     "-30000",
     "+9000 -4500 +500 -1500 +500 -500 +500 -500 +500 -500 +500 -500 +500 -500 +500 -500 +500 "
     "-30000"},
    {"a 0 in one and zero shifts what follows onto the other kind",
     "bits 8\nflags SPACE_ENC\none 0 800\nzero 700 0\ngap 30000", "0x69",
     "+700 -800 +800 -700 +800 -700 +700 -30000", "+700 -800 +800 -700 +800 -700 +700 -30000"},
    {"a constant length counts what lands where a pulse belongs and is not sent",
     "bits 4\nflags SPACE_ENC|CONST_LENGTH\none 0 800\nzero 700 0\ngap 30000", "9", "+700 -28600",
     "+700 -28600"},
    {"RC5: a 1 is space then pulse, and spaces merge across the header",
     "bits 4\nflags RC5\nheader 2000 1000\none 500 1500\nzero 500 500\nptrail 600\ngap 30000",
     "0xD", "+2000 -2500 +500 -1500 +1000 -2000 +1100 -30000",
     "+2000 -2500 +500 -1500 +1000 -2000 +1100 -30000"},
    {"RC6 doubles the bits of rc6_mask",
     "bits 4\nflags RC6\nheader 2000 1000\none 500 1500\nzero 500 500\nptrail 600\ngap 30000\n"
     "rc6_mask 0x4",
     "0xD", "+2000 -2500 +500 -3000 +1500 -2000 +1100 -30000",
     "+2000 -2500 +500 -3000 +1500 -2000 +1100 -30000"},
    {"RC6 doubles toggle_bit without rc6_mask, and a first press sets it",
     "bits 8\nflags RC6\nheader 2000 1000\none 500 500\nzero 500 500\ngap 40000\ntoggle_bit 3",
     "0x0", "+2000 -1000 +500 -500 +500 -1500 +1500 -500 +500 -500 +500 -500 +500 -500 +500 -40000",
     "+2000 -1000 +500 -500 +500 -1500 +1500 -500 +500 -500 +500 -500 +500 -500 +500 -40000"},
    {"REVERSE turns every value before the toggle bits are set",
     "bits 4\nflags SPACE_ENC|REVERSE\nheader 9000 4500\none 500 1500\nzero 500 500\n"
     "ptrail 600\ngap 30000\npre_data_bits 3\npre_data 0x1\npost_data_bits 2\npost_data 0x1\n"
     "toggle_bit_mask 0x10",
     "0xD",
     "+9000 -4500 +500 -1500 +500 -500 +500 -500 +500 -1500 +500 -1500 +500 -1500 +500 -1500 "
     "+500 -1500 +500 -500 +600 -30000",
     "+9000 -4500 +500 -1500 +500 -500 +500 -500 +500 -1500 +500 -1500 +500 -1500 +500 -1500 "
     "+500 -1500 +500 -500 +600 -30000"},
};

void expectGolden(const Golden& golden, const std::string& text) {
  SCOPED_TRACE(golden.what);
  LircSignals signals = readLirc(text);
  const LircKey* key = findKey(signals, "K");
  ASSERT_NE(key, nullptr) << (signals.notes.empty() ? "" : describeNote(signals.notes[0]));
  EXPECT_EQ(key->signal.once, durations(golden.once));
  EXPECT_EQ(key->signal.repeat, durations(golden.repeat));
}

TEST(LircRender, SendsWhatIrsimsendSendsForHandWrittenRemotes) {
  for (const Golden& golden : kGoldens) {
    expectGolden(
        golden, remote(kFrameFields + std::string(golden.fields), std::string("K ") + golden.code));
  }
  for (const Golden& golden : kWholeGoldens) {
    expectGolden(golden, remote(golden.fields, std::string("K ") + golden.code));
  }
}

TEST(LircRender, SendsRawCodesAsWrittenWithTheGap) {
  LircSignals signals = readLirc(
      "begin remote\n name R\n flags RAW_CODES|CONST_LENGTH\n gap 30000\n begin raw_codes\n"
      "  name A\n   9000 4500 560 560\n   560 1690 560\n"
      "  name B 300 200 100\n end raw_codes\nend remote\n");
  ASSERT_EQ(signals.remotes.size(), 1u);
  ASSERT_EQ(signals.remotes[0].keys.size(), 2u);
  EXPECT_EQ(signals.remotes[0].keys[0].signal.once,
            durations("+9000 -4500 +560 -560 +560 -1690 +560 -12570"));
  EXPECT_EQ(signals.remotes[0].keys[0].signal.repeat, signals.remotes[0].keys[0].signal.once);
  EXPECT_EQ(signals.remotes[0].keys[1].signal.once, durations("+300 -200 +100 -29400"));
}

TEST(LircRender, SetsToggleBitsOnAFirstPressAndClearsThemOnTheNext) {
  LircFile file = parseLirc(
      remote("bits 4\nflags SPACE_ENC\none 500 1500\nzero 500 500\nptrail 600\ngap 30000\n"
             "toggle_bit_mask 0x3",
             "K 0x1"));
  ASSERT_EQ(file.remotes.size(), 1u);
  Signal first, second;
  std::string why;
  ASSERT_TRUE(renderLircCode(file.remotes[0], file.remotes[0].codes[0], &first, &why));
  ASSERT_TRUE(renderLircCode(file.remotes[0], file.remotes[0].codes[0], &second, &why, nullptr,
                             /*firstPress=*/false));
  EXPECT_EQ(first.once, durations("+500 -500 +500 -500 +500 -1500 +500 -1500 +600 -30000"));
  EXPECT_EQ(second.once, durations("+500 -500 +500 -500 +500 -500 +500 -500 +600 -30000"));
}

TEST(LircRender, TakesCarrierAndDutyCycleFromTheRemote) {
  const char kTiming[] = "bits 2\nzero 500 500\none 500 1500\ngap 30000\n";
  struct Case {
    const char* fields;
    uint32_t carrierHz;
    uint32_t dutyCycle;
  } cases[] = {
      {"", kLircDefaultFrequency, 0},
      {"frequency 36000\nduty_cycle 33", 36000, 33},
      {"frequency 0", 0, 0},
      {"duty_cycle 150", kLircDefaultFrequency, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    LircSignals signals = readLirc(remote(kTiming + std::string(c.fields), "K 1"));
    const LircKey* key = findKey(signals, "K");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->signal.carrierHz, c.carrierHz);
    EXPECT_EQ(key->signal.dutyCycle, c.dutyCycle);
  }
}

TEST(LircRead, ReadsEveryRemoteOfAFileAsPeopleWriteIt) {
  const char kFile[] =
      "# two remotes, written by hand\r\n"
      "BEGIN REMOTE\r\n"
      "\tname\tFirst   # the TV\r\n"
      "\tbits 8\r\n  FLAGS space_enc|const_length\r\n"
      "  one 0x1F4 1500\r\n  zero 500 0764\r\n  gap 100000\r\n"
      "  Begin Codes\r\n"
      "    POWER  0x0C   # power\r\n"
      "    MUTE   13\r\n"
      "    VOL+   015\r\n"
      "    POWER  0x0F\r\n"
      "    mute   14\r\n"
      "  end codes\r\n"
      "end remote\r\n"
      "\r\n"
      "begin remote\n  name First\n  bits 2\n  one 1 1\n  zero 1 1\n  gap 1000\n"
      "  begin codes\n  A 1\n  end codes\nend remote\n"
      "garbage after the last remote\n";
  LircFile file = parseLirc(kFile);
  ASSERT_EQ(file.remotes.size(), 2u);
  const LircRemote& first = file.remotes[0];
  EXPECT_EQ(first.name, "First");
  EXPECT_EQ(first.line, 2);
  EXPECT_EQ(first.endLine, 16);
  EXPECT_EQ(first.flags, kLircSpaceEnc | kLircConstLength);
  EXPECT_EQ(first.one.pulse, 500u);
  EXPECT_EQ(first.zero.space, 500u);  // octal, as LIRC reads a leading 0
  ASSERT_EQ(first.codes.size(), 3u);
  EXPECT_EQ(first.codes[0].name, "POWER");
  EXPECT_THAT(first.codes[0].values, ElementsAre(0x0Cu));
  EXPECT_EQ(first.codes[0].line, 10);
  EXPECT_THAT(first.codes[1].values, ElementsAre(13u));
  EXPECT_THAT(first.codes[2].values, ElementsAre(015u));
  EXPECT_EQ(lircRemoteUnrenderable(first), "");

  std::vector<std::string> notes;
  for (const LircNote& note : file.notes) notes.push_back(describeNote(note));
  EXPECT_THAT(notes,
              ElementsAre("line 13: remote First: key POWER: defined again: the first definition "
                          "counts, as in LIRC",
                          // LIRC finds "mute" as MUTE: the same key.
                          "line 14: remote First: key mute: defined again: the first definition "
                          "counts, as in LIRC",
                          "line 18: remote First: a remote of this name is already on line 2",
                          "line 28: text outside any remote ignored"));
}

TEST(LircRead, ReportsFormatErrorsWithTheirLineAndSkipsTheRemote) {
  const std::string kFields = "  bits 8\n  one 500 1500\n  zero 500 500\n  gap 30000\n";
  struct Case {
    std::string text;
    int line;
    const char* says;
  } cases[] = {
      {remote(kFields + "  header 9000", "K 1"), 7, "header needs 2 values"},
      {remote(kFields + "  ptrail 2147483648", "K 1"), 7, "out of range"},
      {remote(kFields + "  pre_data_bits 65", "K 1"), 7, "out of range"},
      {remote(kFields + "  pre_data 0x10000000000000000", "K 1"), 7, "is not a number"},
      {remote(kFields + "  ptrail -5", "K 1"), 7, "is not a number"},
      {remote(kFields + "  flags SPACE_ENC|RC5", "K 1"), 7, "two protocols"},
      {remote(kFields + "  flags SPACE_ENC\n  flags SPACE_ENC", "K 1"), 8, "flags given a second"},
      {"begin remote\n  name T\n" + kFields + "begin remote\n", 7, "a new remote begins"},
      {"begin remote\n  name T\n" + kFields + "  begin codes\n  K 1\n", 8, "the file ends inside"},
      {"begin remote\n" + kFields + "  begin codes\n  K 1\n  end codes\nend remote\n", 1,
       "no name"},
      {remote(kFields, "K 1\nend raw_codes"), 10, "inside a codes section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LircSignals signals = readLirc(c.text);
    const LircNote* error = nullptr;
    for (const LircNote& note : signals.notes) {
      if (note.kind == LircNote::kError && error == nullptr) error = &note;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, c.line);
    EXPECT_THAT(error->text, HasSubstr(c.says));
    ASSERT_FALSE(signals.remotes.empty());
    EXPECT_TRUE(signals.remotes[0].skipped);
    EXPECT_THAT(signals.remotes[0].keys, IsEmpty());
  }
}

TEST(LircRead, NamesWhatItDoesNotRenderAndSkipsTheRemote) {
  const std::string kFields = "  bits 8\n  one 500 1500\n  zero 500 500\n";
  struct Case {
    std::string fields;
    const char* says;
  } cases[] = {
      {kFields + "  gap 30000\n  flags GRUNDIG|CONST_LENGTH", "flag GRUNDIG is not rendered"},
      {kFields + "  gap 30000\n  flags RCMM", "flag RCMM is not rendered"},
      {kFields + "  gap 30000\n  flags SPACE_ENC|LOUD", "unknown flag"},
      {kFields + "  gap 30000\n  color blue", "unknown field color"},
      {kFields + "  gap 30000\n  repeat_mask 0x1", "repeat_mask 0x1"},
      {kFields + "  gap 30000\n  toggle_mask 0x3", "toggle_mask 0x3"},
      {kFields + "  gap 30000\n  toggle_bit 9", "toggle_bit 9 beyond the 8 bits"},
      {kFields + "  gap 30000\n  min_repeat 33", "min_repeat 33 over 32"},
      {kFields + "  gap 30000\n  pre_data_bits 60", "68 bits in a code"},
      {kFields + "  gap 30000\n  pre_data_bits 60\n  toggle_bit 1", "68 bits in a code"},
      {"  bits 8\n  one 500 1500\n  gap 30000", "no timing for a 0 bit"},
      {kFields, "no gap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    LircSignals signals = readLirc(remote(c.fields, "K 1"));
    ASSERT_EQ(signals.remotes.size(), 1u);
    EXPECT_TRUE(signals.remotes[0].skipped);
    bool named = false;
    for (const LircNote& note : signals.notes) {
      named = named || (note.kind == LircNote::kSkipped &&
                        note.text.find(c.says) != std::string::npos && note.line == 1);
    }
    EXPECT_TRUE(named) << (signals.notes.empty() ? "no note" : describeNote(signals.notes.back()));
  }
}

TEST(LircRead, SkipsTheKeysItCannotRenderAndSaysWhy) {
  LircSignals signals = readLirc(
      "begin remote\n name R\n gap 30000\n begin raw_codes\n"
      "  name Even\n   100 200\n"
      "  name Zero\n   100 0 100\n"
      "  name Word\n   100 x 100\n"
      "  name Good\n   100\n end raw_codes\nend remote\n"
      "begin remote\n name E\n bits 4\n one 1 1\n zero 1 1\n gap 1000\n flags CONST_LENGTH\n"
      " header 900 900\n"
      " begin codes\n  Two 1 2\n  None\n  Long 1\n end codes\nend remote\n");
  ASSERT_EQ(signals.remotes.size(), 2u);
  ASSERT_EQ(signals.remotes[0].keys.size(), 1u);
  EXPECT_EQ(signals.remotes[0].keys[0].name, "Good");
  EXPECT_THAT(signals.remotes[1].keys, IsEmpty());
  std::vector<std::string> notes;
  for (const LircNote& note : signals.notes) notes.push_back(describeNote(note));
  EXPECT_THAT(
      notes, ElementsAre(HasSubstr("line 5: remote R: key Even: not rendered: 2 durations, which "
                                   "end with a space"),
                         HasSubstr("line 7: remote R: key Zero: not rendered: a duration of 0"),
                         HasSubstr("line 10: remote R: key Word: \"x\" is not a duration"),
                         HasSubstr("line 24: remote E: key Two: not rendered: 2 codes for one key"),
                         HasSubstr("line 25: remote E: key None: a key without a code"),
                         HasSubstr("line 26: remote E: key Long: not rendered: LIRC sends nothing "
                                   "for it: the first frame, which LIRC does not send: at 1807 "
                                   "us it does not fit its constant length (gap 1000 us)")));
}

TEST(LircRender, LeavesOutTheFramesLircDoesNotSend) {
  // Nothing but the foot has a pulse, and repeats leave the foot out.
  LircSignals signals = readLirc(remote(
      "bits 2\nflags SPACE_ENC|NO_FOOT_REP\none 0 639\nzero 0 488\nfoot 1643 1707\ngap 58213\n"
      "min_repeat 2",
      "K 1"));
  const LircKey* key = findKey(signals, "K");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->signal.once, durations("+1643 -58213"));
  EXPECT_THAT(key->signal.repeat, IsEmpty());
  ASSERT_FALSE(signals.notes.empty());
  EXPECT_EQ(signals.notes[0].kind, LircNote::kWarning);
  EXPECT_THAT(signals.notes[0].text, HasSubstr("rendered without a repeat frame"));
}

TEST(LircRender, SendsTheLowBitsOfACodeWiderThanItsBitsAndSaysSo) {
  LircSignals signals =
      readLirc(remote("bits 2\none 500 1500\nzero 500 500\nptrail 500\ngap 30000", "K 0x1D"));
  const LircKey* key = findKey(signals, "K");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->signal.once, durations("+500 -500 +500 -1500 +500 -30000"));
  ASSERT_EQ(signals.notes.size(), 1u);
  EXPECT_THAT(signals.notes[0].text, HasSubstr("code wider than the remote's 2 bits"));
}

}  // namespace
}  // namespace irsignal
