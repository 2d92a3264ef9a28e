// The lircd.conf reader and renderer on small remotes written for the case.
// The expected durations were taken from LIRC's irsimsend for the same
// remotes, so that the renderer's quirks stay pinned where irsimsend is not
// installed (lirc_reference_test compares against it where it is).
#include "irsignal/lirc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "irsignal/protocols.h"
#include "irsignal/signal_print.h"

namespace irsignal {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// "+9000 -4500 +560" as durations.
Durations durations(const std::string& text) {
  // The sign of a word is dropped unread: it only shows the reader which kind is meant. The kind
  // itself lies in the position, pulses at even indexes and spaces at odd ones, so a list has to
  // start with a pulse and alternate.
  std::istringstream in(text);
  Durations result;
  // Words are split at whitespace, so a literal continued on the next source line needs a space at
  // the join. Without it "-500" and "+1300" would become one word, of which std::stoul reads 500
  // and passes over the rest. A word with no digits after its first character makes std::stoul
  // throw.
  std::string word;
  while (in >> word) result.push_back(static_cast<uint32_t>(std::stoul(word.substr(1))));
  return result;
}

std::string remote(const std::string& fields, const std::string& codes) {
  return "begin remote\n  name T\n" + fields + "\n  begin codes\n" + codes +
         "\n  end codes\nend remote\n";
}

// Searches the remotes in file order and returns the first key whose name matches exactly. The
// pointer leads into `signals`, so the caller must keep the LircSignals in a variable for as long
// as it uses the key. A null return is how a test sees that the key was skipped or its remote not
// rendered.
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
  // Shown as the trace when the case fails; it takes no part in the comparison.
  const char* what;
  // Remote fields separated by LF: appended to kFrameFields for kGoldens, the whole body of the
  // remote for the other two tables.
  const char* fields;
  // What stands after the key's name, as text, so that one key can hold several codes ("0x9 0x3
  // 0x5").
  const char* code;
  // In the form durations() reads. With min_repeat the repeats that belong to the press are in
  // here too, not in `repeat`.
  const char* once;
  // One full turn of the repeat part: where frames alternate or a key has several codes, it holds
  // several frames in a row.
  const char* repeat;
};

// A frame with a lead, pre and post data, a trail and a foot, with distinct durations for the
// parts so that a swapped or missing one shows. It ends with LF because the fields of a case are
// appended directly behind it.
const char kFrameFields[] =
    "  bits 4\n  header 9000 4500\n  one 500 1500\n  zero 500 500\n  ptrail 600\n"
    "  plead 700\n  pre 1100 1200\n  post 1300 1400\n  pre_data_bits 2\n  pre_data 0x2\n"
    "  post_data_bits 2\n  post_data 0x1\n  foot 3000 3100\n";

// Pre data 0x2, code 0xA and post data 0x1 go out as 10, 1010, 01. The lead of 700 merges with the
// first pulse of 500 into +1200, and with the repeat pulse of 8000 into +8700. The foot goes out
// space first: -3100 +3000. In the second case the first frame lasts 37900 us before its last
// space, so a constant length of 60000 leaves 22100; its repeat ends with repeat_gap as it stands,
// 11111.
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

// The flags and fields that change frames from one to the next, and the
// protocols of symbols: irsimsend -c 4 sent the once part, then the repeat
// part again and again.
const Golden kTurnGoldens[] = {
    {"toggle_mask flips every other frame: a frame and its second frame, in turn",
     "bits 13\nflags SPACE_ENC\none 300 1700\nzero 300 700\nptrail 300\ngap 40000\n"
     "toggle_mask 0x3FF",
     "0x1A2D",
     "+300 -1700 +300 -1700 +300 -700 +300 -1700 +300 -700 +300 -700 +300 -700 +300 -1700 +300 "
     "-700 +300 -1700 +300 -1700 +300 -700 +300 -1700 +300 -40000",
     "+300 -1700 +300 -1700 +300 -700 +300 -700 +300 -1700 +300 -1700 +300 -1700 +300 -700 +300 "
     "-1700 +300 -700 +300 -700 +300 -1700 +300 -700 +300 -40000 "
     "+300 -1700 +300 -1700 +300 -700 +300 -1700 +300 -700 +300 -700 +300 -700 +300 -1700 +300 "
     "-700 +300 -1700 +300 -1700 +300 -700 +300 -1700 +300 -40000"},
    {"repeat_mask flips the code of every repeat",
     "bits 4\nflags SPACE_ENC\none 500 1500\nzero 500 500\nptrail 600\ngap 30000\n"
     "repeat_mask 0x6",
     "0x9", "+500 -1500 +500 -500 +500 -500 +500 -1500 +600 -30000",
     "+500 -1500 +500 -1500 +500 -1500 +500 -1500 +600 -30000"},
    {"RCMM sends two bits a symbol: 01 10 11",
     "bits 6\nflags RCMM\nheader 417 278\nzero 167 278\none 167 444\ntwo 167 611\n"
     "three 167 778\nptrail 167\ngap 30000",
     "0x1B", "+417 -278 +167 -444 +167 -611 +167 -778 +167 -30000",
     "+417 -278 +167 -444 +167 -611 +167 -778 +167 -30000"},
    {"XMP sends four bits a symbol, a space of zero + n × one: A 3 C",
     "bits 8\nflags XMP\nzero 210 760\none 0 136\nptrail 210\npre_data_bits 4\npre_data 0xA\n"
     "gap 30000",
     "0x3C", "+210 -2120 +210 -1168 +210 -2392 +210 -30000",
     "+210 -2120 +210 -1168 +210 -2392 +210 -30000"},
    {"SPACE_FIRST sends each bit as a space and a pulse",
     "bits 4\nflags SPACE_FIRST\none 500 1500\nzero 500 500\nptrail 600\ngap 30000", "0x9",
     "+500 -500 +500 -500 +500 -1500 +1100 -30000", "+500 -500 +500 -500 +500 -1500 +1100 -30000"},
    {"a key of several codes sends them in turn",
     "bits 4\nflags SPACE_ENC\none 500 1500\nzero 500 500\nptrail 600\ngap 30000", "0x9 0x3 0x5",
     "+500 -1500 +500 -500 +500 -500 +500 -1500 +600 -30000",
     "+500 -500 +500 -500 +500 -1500 +500 -1500 +600 -30000 "
     "+500 -500 +500 -1500 +500 -500 +500 -1500 +600 -30000 "
     "+500 -1500 +500 -500 +500 -500 +500 -1500 +600 -30000"},
    {"gap's second value, the smaller, is the gap sent",
     "bits 4\nflags SPACE_ENC\none 500 1500\nzero 500 500\nptrail 600\ngap 30000 20000", "0x9",
     "+500 -1500 +500 -500 +500 -500 +500 -1500 +600 -20000",
     "+500 -1500 +500 -500 +500 -500 +500 -1500 +600 -20000"},
};

// The ASSERT below leaves only this helper, so after a golden that gives no key the caller's loop
// still goes on to the next one.
void expectGolden(const Golden& golden, const std::string& text) {
  SCOPED_TRACE(golden.what);
  LircSignals signals = readLirc(text);
  // `key` points into `signals`, which is why the result of readLirc is held in a local first.
  const LircKey* key = findKey(signals, "K");
  // When the key is missing, the first note usually tells why, so it becomes the failure message.
  ASSERT_NE(key, nullptr) << (signals.notes.empty() ? "" : describeNote(signals.notes[0]));
  EXPECT_EQ(key->signal.once, durations(golden.once));
  EXPECT_EQ(key->signal.repeat, durations(golden.repeat));
}

TEST(LircRender, SendsWhatIrsimsendSendsForHandWrittenRemotes) {
  for (const Golden& golden : kGoldens) {
    // Both array and field are plain C strings, so one must be made a std::string before + can
    // join them.
    expectGolden(
        golden, remote(kFrameFields + std::string(golden.fields), std::string("K ") + golden.code));
  }
  // Under CONST_LENGTH the last space is the gap less what was sent before it. With NO_FOOT_REP
  // the first frame lasts 26200 of 40000 and leaves 13800; the repeat, without the foot's 6100,
  // lasts 20100 and leaves 19900. With NO_HEAD_REP the header is not counted even in the first
  // frame that sends it: both frames count 6600 and end with 33400.
  for (const Golden& golden : kWholeGoldens) {
    expectGolden(golden, remote(golden.fields, std::string("K ") + golden.code));
  }
  // The masks work by exclusive or: toggle_mask turns 0x1A2D into 0x19D2 (0x22D ^ 0x3FF = 0x1D2 in
  // the low ten bits), so the repeat part starts with the flipped frame and ends with the plain
  // one; repeat_mask turns 0x9 into 0xF. An XMP symbol of value n has a space of 760 + n × 136: A
  // gives 2120, 3 gives 1168 and C gives 2392.
  for (const Golden& golden : kTurnGoldens) {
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
  // Key A's durations run over two lines and are read as one list. They add up to 17430 us, and
  // the constant length of 30000 leaves 12570 for the last space.
  EXPECT_EQ(signals.remotes[0].keys[0].signal.once,
            durations("+9000 -4500 +560 -560 +560 -1690 +560 -12570"));
  // The remote defines no repeat code, so a repeat is the whole raw code again, with the same gap.
  EXPECT_EQ(signals.remotes[0].keys[0].signal.repeat, signals.remotes[0].keys[0].signal.once);
  EXPECT_EQ(signals.remotes[0].keys[1].signal.once, durations("+300 -200 +100 -29400"));
}

// LIRC keeps its send buffer on the raw code it sent, builds the repeat code
// and sends as many durations from the start of the raw code.
TEST(LircRender, SendsTheStartOfARawCodeForARepeatCodeAsLircDoes) {
  LircSignals signals = readLirc(
      "begin remote\n name R\n flags RAW_CODES\n header 9000 4500\n repeat 9000 2250\n"
      " ptrail 560\n gap 40000\n begin raw_codes\n  name K\n   9000 4500 560 560 560 1690 560\n"
      "  name Short\n   560\n end raw_codes\nend remote\n");
  const LircKey* key = findKey(signals, "K");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->signal.once, durations("+9000 -4500 +560 -560 +560 -1690 +560 -40000"));
  // The repeat code would be +9000 -2250 +560, without a header as REPEAT_HEADER is not set: three
  // durations. So the first three of the raw code go out, which is why the space is 4500 and not
  // 2250, and then the gap.
  EXPECT_EQ(key->signal.repeat, durations("+9000 -4500 +560 -40000"));
  // A raw code shorter than the repeat code: LIRC sends no repeat.
  const LircKey* shortKey = findKey(signals, "Short");
  ASSERT_NE(shortKey, nullptr);
  // The missing repeat does not cost the key: its one pulse is still sent as the first frame.
  EXPECT_EQ(shortKey->signal.once, durations("+560 -40000"));
  EXPECT_THAT(shortKey->signal.repeat, IsEmpty());
  ASSERT_FALSE(signals.notes.empty());
  EXPECT_THAT(signals.notes[0].text, HasSubstr("from the start of the raw code"));
}

// irsimsend's first and second press: one toggle bit is set, then cleared;
// several are flipped by a state LIRC takes from the remote's first code
// (the bits that code has set, flipped, and flipped again by each press).
TEST(LircRender, ChangesToggleBitsFromOnePressToTheNextAsLircDoes) {
  // Read as bits, the expected frames are 0x3 then 0x1 for the single toggle bit. With mask 0x3
  // they are 0x0 then 0x3 when K is the remote's first code, but 0x2 then 0x1 when First 0x0
  // stands before it: the same code, changed by its neighbour. In all three cases the two presses
  // differ by exactly the mask.
  struct Case {
    const char* mask;
    const char* codes;
    const char* first;
    const char* second;
  } cases[] = {
      {"0x2", "K 0x1", "+500 -500 +500 -500 +500 -1500 +500 -1500 +600 -30000",
       "+500 -500 +500 -500 +500 -500 +500 -1500 +600 -30000"},
      {"0x3", "K 0x1", "+500 -500 +500 -500 +500 -500 +500 -500 +600 -30000",
       "+500 -500 +500 -500 +500 -1500 +500 -1500 +600 -30000"},
      {"0x3", "First 0x0\nK 0x1", "+500 -500 +500 -500 +500 -1500 +500 -500 +600 -30000",
       "+500 -500 +500 -500 +500 -500 +500 -1500 +600 -30000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.codes);
    LircFile file = parseLirc(
        remote("bits 4\nflags SPACE_ENC\none 500 1500\nzero 500 500\nptrail 600\ngap 30000\n"
               "toggle_bit_mask " +
                   std::string(c.mask),
               c.codes));
    ASSERT_EQ(file.remotes.size(), 1u);
    // `r` and the codes taken from it live in `file`, which must outlast both renderings.
    const LircRemote& r = file.remotes[0];
    Signal first, second;
    std::string why;
    // K stands last in all the cases, so back() finds it whether or not another code comes first.
    ASSERT_TRUE(renderLircCode(r, r.codes.back(), &first, &why));
    // Which press it is comes in as an argument and the remote is const here, so the second press
    // is asked for directly rather than reached by rendering twice.
    ASSERT_TRUE(renderLircCode(r, r.codes.back(), &second, &why, nullptr, /*firstPress=*/false));
    EXPECT_EQ(first.once, durations(c.first));
    EXPECT_EQ(second.once, durations(c.second));
  }
}

// A Sharp remote that irrecord wrote with a toggle_bit_mask of the ten bits
// its second frame flips: LIRC sends 0x6000 for 0x625D, which no Sharp
// device reads. The import takes the code as written, and where the code
// and its flipped form are a Sharp or Denon frame and its second frame,
// both, as the protocol sends them.
TEST(LircRead, TakesTheKeysOfSeveralToggleBitsAsWritten) {
  // Power is 0x41A2, or 10000 01101000 10 in sending order. Read low bit first, the first five
  // bits are D=1 and the next eight F=22. Flipping the ten bits of the mask gives 0x425D, 10000
  // 10010111 01: the same address with the function and the last two bits inverted, which is the
  // second frame. Odd does not form such a pair and shows the other path.
  std::string text = remote(
      "bits 15\nflags SPACE_ENC\none 320 1680\nzero 320 680\nptrail 320\ngap 40000\n"
      "toggle_bit_mask 0x3FF",
      "Power 0x41A2\nOdd 0x1237");
  LircSignals signals = readLirc(text);
  const LircKey* power = findKey(signals, "Power");
  const LircKey* odd = findKey(signals, "Odd");
  ASSERT_NE(power, nullptr);
  ASSERT_NE(odd, nullptr);
  Decoded decoded = decode(power->signal);
  EXPECT_EQ(describe(decoded.message), "Sharp D=1 F=22");
  // The message alone would also fit a signal that holds just one of the two frames. These flags
  // check that both came out, the plain one as the once part and its partner as the repeat.
  EXPECT_TRUE(decoded.onceIsFrame && decoded.repeatIsRepeatFrame);
  // 0x1237 ends in neither protocol's bits: as written, every frame.
  LircFile file = parseLirc(text);
  // A copy, so that clearing the mask leaves the parsed remote as it was. Without a mask the
  // renderer has no toggle bits to change, which gives the code as written.
  LircRemote plain = file.remotes[0];
  plain.toggleBitMask = 0;
  Signal expected;
  std::string why;
  // codes[1] is Odd, the second key of the text. The expected signal comes from the renderer
  // itself, so this holds the import to the renderer; the durations as such are pinned by the
  // goldens.
  ASSERT_TRUE(renderLircCode(plain, plain.codes[1], &expected, &why));
  EXPECT_EQ(odd->signal, expected);
  ASSERT_FALSE(signals.notes.empty());
  EXPECT_THAT(signals.notes[0].text, HasSubstr("toggle_bit_mask 0x3FF has several bits"));
}

TEST(LircRender, TakesCarrierAndDutyCycleFromTheRemote) {
  const char kTiming[] = "bits 2\nzero 500 500\none 500 1500\ngap 30000\n";
  // A frequency left out and a frequency of 0 are different things: the first gives the default
  // carrier, the second stays 0. A duty_cycle of 150 is no possible percentage and comes back as
  // 0, just as if none were given, without costing the key.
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

// Mixes what hand-written files hold: CRLF and LF line ends, tabs, comments after values, keywords
// and flags in either case, and numbers in hex, decimal and octal. 0x1F4 and 0764 are both 500,
// and 015 is 13, the same value as MUTE's. Two keys may share a value; only a name given twice is
// dropped.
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
  // The second remote has the same name as the first and is kept all the same, with a note. The
  // size must hold before remotes[0] is used.
  ASSERT_EQ(file.remotes.size(), 2u);
  const LircRemote& first = file.remotes[0];
  EXPECT_EQ(first.name, "First");
  // Lines are counted from 1 over the whole file, the comment at the top included. endLine is the
  // line of `end remote` itself.
  EXPECT_EQ(first.line, 2);
  EXPECT_EQ(first.endLine, 16);
  EXPECT_EQ(first.flags, kLircSpaceEnc | kLircConstLength);
  EXPECT_EQ(first.one.pulse, 500u);
  EXPECT_EQ(first.zero.space, 500u);  // octal, as LIRC reads a leading 0
  // Five key lines leave three codes: the second POWER and `mute` are dropped, so POWER keeps 0x0C
  // and not 0x0F.
  ASSERT_EQ(first.codes.size(), 3u);
  EXPECT_EQ(first.codes[0].name, "POWER");
  EXPECT_THAT(first.codes[0].values, ElementsAre(0x0Cu));
  EXPECT_EQ(first.codes[0].line, 10);
  EXPECT_THAT(first.codes[1].values, ElementsAre(13u));
  EXPECT_THAT(first.codes[2].values, ElementsAre(015u));
  // An empty reason means that the remote can be rendered.
  EXPECT_EQ(lircRemoteUnrenderable(first), "");

  std::vector<std::string> notes;
  for (const LircNote& note : file.notes) notes.push_back(describeNote(note));
  // ElementsAre holds the whole list in order: a further note, a missing one or one out of line
  // order fails the test. New notes in the reader will therefore show up here.
  EXPECT_THAT(notes,
              ElementsAre("line 13: remote First: key POWER: defined again: the first definition "
                          "counts, as in LIRC",
                          // LIRC finds "mute" as MUTE: the same key.
                          "line 14: remote First: key mute: defined again: the first definition "
                          "counts, as in LIRC",
                          "line 18: remote First: a remote of this name is already on line 2",
                          "line 28: text outside any remote ignored"));
}

// What LIRC passes over, or a slip of the pen around it, costs that line
// (and the durations of no key), never the remote.
TEST(LircRead, PassesOverStrayLinesWithANoteAndKeepsTheRemote) {
  LircSignals signals = readLirc(
      "emote accompanying product: TV-123\n"
      "begin remote\n name R\n flags RAW_CODES\n gap 30000\n begin raw_codes\n"
      "  700 700 700\n"
      "  name A\n   900 450 560\n"
      "  name\n   100 200 100\n"
      "  name B 1 2 3\n   300 200 100\n"
      " end raw_codes\nend remote\n");
  ASSERT_EQ(signals.remotes.size(), 1u);
  EXPECT_FALSE(signals.remotes[0].skipped);
  ASSERT_EQ(signals.remotes[0].keys.size(), 2u);
  EXPECT_EQ(signals.remotes[0].keys[0].signal.once, durations("+900 -450 +560 -30000"));
  EXPECT_EQ(signals.remotes[0].keys[1].signal.once, durations("+300 -200 +100 -30000"));
  std::vector<std::string> notes;
  for (const LircNote& note : signals.notes) notes.push_back(describeNote(note));
  EXPECT_THAT(notes, ElementsAre("line 1: text outside any remote ignored",
                                 HasSubstr("line 7: remote R: durations before the first"),
                                 HasSubstr("line 10: remote R: \"name\" without a key name"),
                                 HasSubstr("line 12: remote R: key B: durations on the name line "
                                           "ignored, as LIRC ignores them")));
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
    // Keeps the first error only. The reader may add other notes around it, and these are not held
    // here.
    for (const LircNote& note : signals.notes) {
      if (note.kind == LircNote::kError && error == nullptr) error = &note;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, c.line);
    EXPECT_THAT(error->text, HasSubstr(c.says));
    // A remote with an error stays in the list, marked as skipped and without keys, so that a
    // caller can still name it.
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
      {kFields + "  gap 30000\n  flags GRUNDIG|CONST_LENGTH",
       "flag GRUNDIG: LIRC itself cannot send this protocol"},
      {kFields + "  gap 30000\n  flags SERIAL", "flag SERIAL: LIRC itself cannot send"},
      {kFields + "  gap 30000\n  flags SPACE_ENC|LOUD", "unknown flag"},
      {kFields + "  gap 30000\n  color blue", "unknown field color"},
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
    // Looks through all the notes, since the reason need not be the first. Kind, text and line
    // must match in one and the same note.
    for (const LircNote& note : signals.notes) {
      named = named || (note.kind == LircNote::kSkipped &&
                        note.text.find(c.says) != std::string::npos && note.line == 1);
    }
    EXPECT_TRUE(named) << (signals.notes.empty() ? "no note" : describeNote(signals.notes.back()));
  }
}

TEST(LircRead, SkipsTheKeysItCannotRenderAndSaysWhy) {
  // A raw code needs an odd number of durations, so that it ends with a pulse and the gap can
  // follow: Even has two. Remote R sets no RAW_CODES flag; `begin raw_codes` is enough for Good to
  // be read. In remote E a frame is a header of 1800 and four bits of 2, less the last space that
  // gives way to the gap: 1807 us, over the constant length of 1000.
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
  // The remote is still listed although none of its keys is left, so an empty key list has to be
  // expected by those who read the result.
  EXPECT_THAT(signals.remotes[1].keys, IsEmpty());
  std::vector<std::string> notes;
  for (const LircNote& note : signals.notes) notes.push_back(describeNote(note));
  EXPECT_THAT(notes,
              ElementsAre(HasSubstr("line 5: remote R: key Even: skipped: 2 durations, which "
                                    "end with a space"),
                          HasSubstr("line 7: remote R: key Zero: skipped: a duration of 0"),
                          HasSubstr("line 10: remote R: key Word: \"x\" is not a duration"),
                          // Its first frame outgrows the constant length, as Long's does.
                          HasSubstr("line 24: remote E: key Two: skipped: LIRC sends nothing "
                                    "for it"),
                          HasSubstr("line 25: remote E: key None: a key without a code"),
                          HasSubstr("line 26: remote E: key Long: skipped: LIRC sends nothing "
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
  // The bits' spaces and the foot's space of 1707 come before the first pulse and are gone, as a
  // signal starts with a pulse. min_repeat 2 would put two repeats into the once part, but they
  // hold no pulse, so nothing is added.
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
  // 0x1D is 11101 in binary; its low two bits, 01, go out as a zero and a one. Then come the trail
  // of 500 and the gap.
  EXPECT_EQ(key->signal.once, durations("+500 -500 +500 -1500 +500 -30000"));
  // The key is kept and the width is the only thing noted, so the warning must not come twice or
  // bring others with it.
  ASSERT_EQ(signals.notes.size(), 1u);
  EXPECT_THAT(signals.notes[0].text, HasSubstr("code wider than the remote's 2 bits"));
}

}  // namespace
}  // namespace irsignal
