// Reading captures frame by frame: what real remotes and receivers produce
// and decode() alone refuses (gaps of another length, a cut lead-out, stray
// pulses, several messages, frames no protocol reads, a receiver's skew),
// and that none of it names a capture wrongly.
#include "irsignal/captures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "irsignal/hand_signals.h"
#include "support/test_files.h"

namespace {

using irsignal::Durations;
using irsignal::Message;
using irsignal::Piece;
using irsignal::Protocol;
using irsignal::Reading;
using irsignal::Signal;
using irsignal_test::params;

Signal encoded(const Message& m) {
  Signal s;
  EXPECT_TRUE(irsignal::encode(m, &s));
  return s;
}

// A capture of parts laid end to end, all in the once part.
Signal capture(uint32_t carrierHz, const std::vector<Durations>& parts) {
  Signal s;
  s.carrierHz = carrierHz;
  for (const Durations& part : parts) s.once.insert(s.once.end(), part.begin(), part.end());
  return s;
}

// `d` with its last space set to `us`.
Durations lastSpace(Durations d, uint32_t us) {
  d.back() = us;
  return d;
}

const Message kNec{Protocol::kNec1, params(4, 251, 8)};
const Message kNecOther{Protocol::kNec1, params(4, 251, 9)};
const Message kNecx{Protocol::kNecx2, params(129, 129, 18)};
const Message kDish{Protocol::kDish, params(12, 5, 23)};
const Message kMilesTag{Protocol::kMilesTag2Shot, params(12, 0, 4)};

TEST(CaptureReading, NamesWhatDecodeAloneRefuses) {
  Signal nec = encoded(kNec);
  Signal necx = encoded(kNecx);
  Signal milesTag = encoded(kMilesTag);
  Durations ditto = nec.repeat;
  struct Case {
    const char* what;
    Signal signal;
    Message message;
    uint32_t extraFrames;
    bool leadOutShort;
    uint32_t glitches;
  };
  const Case cases[] = {
      // Dittos every 51 ms rather than every 108 ms.
      {"dittos closer than the period",
       capture(38000,
               {lastSpace(nec.once, 12000), lastSpace(ditto, 39700), lastSpace(ditto, 39700)}),
       kNec, 2, false, 0},
      // A capture that stops 4.4 ms after the last mark.
      {"a cut lead-out", capture(38000, {lastSpace(nec.once, 4400)}), kNec, 0, true, 0},
      // A frame whose last bit's space runs on into the gap, cut after that
      // space: its symbols are also Epson's, which ends on a mark of its own.
      {"a lead-out cut with the last bit's space", capture(38000, {lastSpace(milesTag.once, 600)}),
       kMilesTag, 0, true, 0},
      {"a 25 us glitch after the frame", capture(38000, {nec.once, {25, 60000}}), kNec, 0, false,
       1},
      {"a stray pulse before the frame", capture(38000, {{400, 30000}, nec.once}), kNec, 0, false,
       1},
      // NECx2 frames 20 ms apart rather than on the 108 ms period.
      {"full frames closer than the period",
       capture(38000, {lastSpace(necx.once, 20000), lastSpace(necx.once, 20000), necx.once}), kNecx,
       2, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(irsignal::decode(c.signal).message.protocol, Protocol::kUnknown);
    Reading r = irsignal::readSignal(c.signal);
    EXPECT_EQ(r.decoded.message, c.message);
    EXPECT_EQ(r.decoded.extraFrames, c.extraFrames);
    EXPECT_TRUE(r.sequence.empty());
    EXPECT_EQ(r.leadOutShort, c.leadOutShort);
    EXPECT_EQ(r.glitches, c.glitches);
    EXPECT_EQ(r.unreadFrames, 0u);
  }
}

TEST(CaptureReading, ReadsOneTurnOfALoopWithItsFirstPulseClosingIt) {
  // A code all repeat part sends Dish_Network's lead-in pulse and then the
  // bits, over and over: one turn of it lacks the pulse after the bits.
  Signal dish = encoded(kDish);
  Durations turn(dish.once.begin(), dish.once.end() - 2);
  Reading r = irsignal::readSignal(capture(57600, {turn}));
  EXPECT_EQ(r.decoded.message, kDish);
  EXPECT_TRUE(r.looped);
  EXPECT_EQ(r.glitches + r.unreadFrames, 0u);
  // Not where the turn reads as it is.
  Signal nec = encoded(kNec);
  Durations cut = nec.once;
  cut.back() = 3000;
  r = irsignal::readSignal(capture(38000, {{500, 20000}, cut}));
  EXPECT_EQ(r.decoded.message, kNec);
  EXPECT_FALSE(r.looped);
}

TEST(CaptureReading, NamesSequencesOfMessagesInOrder) {
  Signal a = encoded(kNec);
  Signal b = encoded(kNecOther);
  Signal necx = encoded(kNecx);
  // Two messages, each sent twice, 26 ms apart (as two-part keys are).
  Reading r =
      irsignal::readSignal(capture(38000, {lastSpace(a.once, 26000), lastSpace(a.once, 26000),
                                           lastSpace(b.once, 26000), b.once}));
  // Whole frames again are NEC2's repeats.
  ASSERT_EQ(r.sequence.size(), 2u);
  EXPECT_EQ(r.sequence[0].message, Message({Protocol::kNec2, kNec.params}));
  EXPECT_EQ(r.sequence[0].frames, 2u);
  EXPECT_EQ(r.sequence[1].message, Message({Protocol::kNec2, kNecOther.params}));
  EXPECT_EQ(r.decoded.message, r.sequence[0].message);

  // An NECx2 frame and a repeat frame of NECx1's kind, which carries D's
  // low bit where NECx1's carries its complement.
  Durations repeat = {4512, 4512, 564, 1692, 564, 96000};
  r = irsignal::readSignal(capture(38000, {necx.once, repeat}));
  ASSERT_EQ(r.sequence.size(), 2u);
  EXPECT_EQ(r.sequence[1].kind, Piece::kRepeatFrames);
  EXPECT_EQ(r.sequence[1].message.protocol, Protocol::kNecx1);
}

TEST(CaptureReading, SetsAsideFramesNoProtocolReadsAndNamesNothingFromNoise) {
  Signal nec = encoded(kNec);
  Durations broken = nec.once;
  broken[20] = 3000;  // a space no NEC bit has
  Reading r = irsignal::readSignal(capture(38000, {broken, nec.once}));
  EXPECT_EQ(r.decoded.message, kNec);
  EXPECT_EQ(r.unreadFrames, 1u);
  EXPECT_TRUE(r.garbled());

  // Repeat frames after a frame no protocol reads are not named: they may
  // be another protocol's.
  r = irsignal::readSignal(capture(38000, {broken, nec.repeat}));
  EXPECT_EQ(r.decoded.message.protocol, Protocol::kUnknown);
  EXPECT_EQ(r.decoded.repeatFramesOf, Protocol::kUnknown);

  std::mt19937 random(5);
  for (int i = 0; i < 200; ++i) {
    Signal noise;
    noise.carrierHz = 38000;
    for (int k = 0; k < 2 + static_cast<int>(random() % 60); ++k) {
      noise.once.push_back(100 + static_cast<uint32_t>(random() % 3000));
    }
    if (noise.once.size() % 2 != 0) noise.once.push_back(50000);
    EXPECT_FALSE(irsignal::readSignal(noise).named());
  }
}

TEST(CaptureReading, AllowsForTheReceiversSkew) {
  struct Case {
    const char* what;
    Message message;
    int32_t skew;      // added to the marks, taken off the spaces
    uint32_t repeats;  // repeat frames after the first frame
  };
  const Case cases[] = {
      // NEC's spaces of 564 us are then out of tolerance.
      {"every NEC mark 150 us long", kNec, 150, 0},
      // Dish_Network's marks of 400 us come as 175 us.
      {"every Dish_Network mark 225 us short", kDish, -225, 0},
      // A key held for half a minute, with more skew than a capture is read
      // again for: the frame shows it on its marks, and the repeat frames far
      // past it are read with the same.
      {"every NEC mark 250 us long, 300 repeat frames", kNec, 250, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Signal skewed = encoded(c.message);
    for (uint32_t k = 0; k < c.repeats; ++k) {
      skewed.once.insert(skewed.once.end(), skewed.repeat.begin(), skewed.repeat.end());
    }
    skewed.repeat.clear();
    for (size_t i = 0; i < skewed.once.size(); ++i) {
      skewed.once[i] = static_cast<uint32_t>(static_cast<int32_t>(skewed.once[i]) +
                                             (i % 2 == 0 ? c.skew : -c.skew));
    }
    EXPECT_EQ(irsignal::decode(skewed).message.protocol, Protocol::kUnknown);
    Reading r = irsignal::readSignal(skewed);
    EXPECT_EQ(r.decoded.message, c.message);
    EXPECT_EQ(r.decoded.extraFrames, c.repeats);
    EXPECT_EQ(r.skewUs, c.skew);
  }
}

// Pulse-distance bits of `bytes` (each a mark and a space), least
// significant first unless `msb`, after a header; then a trailing mark and
// `gap`.
Durations section(uint32_t headerMark, uint32_t headerSpace, uint32_t mark, uint32_t zero,
                  uint32_t one, const std::vector<uint8_t>& bytes, bool msb, uint32_t gap,
                  int extraBits = 0, uint32_t extraValue = 0) {
  Durations d;
  if (headerMark != 0) d = {headerMark, headerSpace};
  for (uint8_t b : bytes) {
    for (int k = 0; k < 8; ++k) {
      bool bit = (b >> (msb ? 7 - k : k)) & 1;
      d.push_back(mark);
      d.push_back(bit ? one : zero);
    }
  }
  for (int k = 0; k < extraBits; ++k) {
    d.push_back(mark);
    d.push_back((extraValue >> k) & 1 ? one : zero);
  }
  d.push_back(mark);
  d.push_back(gap);
  return d;
}

TEST(CaptureReading, NamesAirConditionersByFamilyWithTheChecksumVerified) {
  // Daikin's 19 bytes after a preamble of 5 zero bits: byte 5 cool and on,
  // byte 6 twice 23 C, the last byte the sum of the others.
  std::vector<uint8_t> daikin = {0x11, 0xDA, 0x27, 0, 0, 0x31, 0x2E, 0, 0xB0, 0,
                                 0,    0,    0,    0, 0, 0xC5, 0,    0, 0};
  unsigned total = 0;
  for (size_t i = 0; i + 1 < daikin.size(); ++i) total += daikin[i];
  daikin.back() = static_cast<uint8_t>(total);
  Durations preamble = section(0, 0, 440, 430, 1300, {}, false, 25000, 5, 0);
  Reading r = irsignal::readSignal(
      capture(38000, {preamble, section(3500, 1700, 440, 430, 1300, daikin, false, 100000)}));
  ASSERT_NE(r.airCon.family, nullptr);
  EXPECT_STREQ(r.airCon.family, "Daikin152");
  EXPECT_EQ(r.airCon.bytes, daikin);
  EXPECT_EQ(irsignal::airConSettingsText(r.airCon.settings),
            "power=on mode=cool temp=23 fan=quiet swing=off swingh=off powerful=off quiet=off "
            "comfort=off econo=off sensor=off unnamed=17.3");
  EXPECT_TRUE(r.named());

  // Gree's 8 bytes in two sections, the first with 3 more bits (010); the
  // high nibble of the last byte 10 + the low nibbles of 0-3 + the high
  // nibbles of 4-6.
  std::vector<uint8_t> gree = {0x6C, 0x07, 0x60, 0x50, 0x0B, 0x40, 0x00, 0x10};
  Signal g = capture(
      38000,
      {section(9000, 4480, 650, 550, 1650, {gree.begin(), gree.begin() + 4}, false, 20000, 3, 2),
       section(0, 0, 650, 550, 1650, {gree.begin() + 4, gree.end()}, false, 100000)});
  r = irsignal::readSignal(g);
  ASSERT_NE(r.airCon.family, nullptr);
  EXPECT_STREQ(r.airCon.family, "Gree");
  EXPECT_EQ(irsignal::airConSettingsText(r.airCon.settings),
            "power=on mode=heat temp=23 fan=medium swing=on swingv=highauto sleep=off turbo=off "
            "light=on xfan=off ifeel=off wifi=on display=off power2=on unnamed=5.5");

  // Coolix: three bytes each followed by its complement, most significant
  // bit first, sent twice.
  std::vector<uint8_t> coolix = {0xB2, 0x4D, 0xBF, 0x40, 0xD0, 0x2F};
  Durations frame = section(4400, 4400, 560, 530, 1600, coolix, true, 5200);
  r = irsignal::readSignal(capture(38000, {frame, frame}));
  ASSERT_NE(r.airCon.family, nullptr);
  EXPECT_STREQ(r.airCon.family, "Coolix");
  EXPECT_EQ(irsignal::airConSettingsText(r.airCon.settings),
            "power=on mode=cool temp=26 fan=auto sensor=off zonefollow=off");

  // A bit changed anywhere breaks the checksum: no family, and no protocol.
  std::mt19937 random(3);
  for (int i = 0; i < 50; ++i) {
    std::vector<uint8_t> broken = daikin;
    broken[random() % broken.size()] ^= static_cast<uint8_t>(1u << (random() % 8));
    r = irsignal::readSignal(
        capture(38000, {preamble, section(3500, 1700, 440, 430, 1300, broken, false, 100000)}));
    EXPECT_FALSE(r.named()) << (r.airCon.family != nullptr ? r.airCon.family : "");
  }
}

TEST(CaptureReading, DescribesWhatNothingNamesByItsStructure) {
  // 17 bits of pulse distance after a header, sent twice: no protocol's.
  std::vector<uint8_t> bits = {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1};
  Durations frame = {3000, 3000};
  for (uint8_t b : bits) {
    frame.push_back(500);
    frame.push_back(b ? 2500 : 1500);
  }
  frame.push_back(500);
  frame.push_back(40000);
  Reading r = irsignal::readSignal(capture(38000, {frame, frame}));
  ASSERT_FALSE(r.named());
  EXPECT_EQ(irsignal::describeStructure(r.structure),
            "pulse distance, header 3000 3000, 17 bits, lsb first 0x15F7F, msb first 0x1FDF5, "
            "0 = 500 1500, 1 = 500 2500, trailer 500, 2 frames, 2 alike");

  // Bi-phase in units of 300 us: halves 1 00 1 0 11 0 1 and the last
  // space, paired: 10 01 01 10 10.
  r = irsignal::readSignal(capture(38000, {{300, 600, 300, 300, 600, 300, 300, 40000}}));
  ASSERT_FALSE(r.named());
  EXPECT_EQ(r.structure.coding, irsignal::Structure::kBiphase);
  EXPECT_EQ(r.structure.unit, 300u);
  EXPECT_EQ(r.structure.air, std::vector<uint8_t>({1, 0, 0, 1, 1}));
}

// The protocols whose frames a changed duration can turn into one
// another's: NEC's forms (with a check and without, a lead-in of 9 ms or of
// 4.5 ms, 32 bits or 48, Pioneer's, Apple's, Roku's, Tivo's and Anthem's),
// Kaseikyo's and Kaseikyo56's (the vendors' forms), Sharp's and Denon's,
// which differ in two bits that nothing checks, CanalSat's two speeds, whose
// units lie within one tolerance; the rows that send another's frames but
// for their gaps or a check (Aiwa2, Thomson7, the XMP forms, ScAtl-6 and
// Sampo, the Nokia forms, Audiovox, RC6-6-32, F12, StreamZap, Inax's frame
// of Kathrein's timing), and those whose frames are a damaged frame's
// pieces or its stretched durations: Lutron and Multibrackets (a bit a whole
// unit of 2.3 or 5 ms, no check), Canon's two marks in Thomson's timing,
// Viewstar's five bits in Dishplayer's, Epson's symbols in MilesTag2's, and
// Akai and Matsui, which a receiver's skew of 236 µs turns into one another.
Protocol family(Protocol p) {
  switch (p) {
    case Protocol::kNec2:
    case Protocol::kNec1F16:
    case Protocol::kNec2F16:
    case Protocol::kNecx1:
    case Protocol::kNecx2:
    case Protocol::kNec1E:
    case Protocol::kNec2E:
    case Protocol::kNec1Rnc:
    case Protocol::kNecxF16:
    case Protocol::kApple:
    case Protocol::kRoku:
    case Protocol::kTivo:
    case Protocol::kPioneer:
    case Protocol::kPioneer2Part:
    case Protocol::kAnthem:
      return Protocol::kNec1;
    case Protocol::kAiwa2:
      return Protocol::kAiwa;
    case Protocol::kInax:
      return Protocol::kKathrein;
    case Protocol::kPanasonic:
    case Protocol::kFujitsu:
    case Protocol::kTeacK:
    case Protocol::kMitsubishiK:
    case Protocol::kDenonK:
    case Protocol::kJvc48:
    case Protocol::kSharpDvd:
      return Protocol::kKaseikyo;
    case Protocol::kPanasonic2:
    case Protocol::kFujitsu56:
    case Protocol::kJvc56:
      return Protocol::kKaseikyo56;
    case Protocol::kDenon:
      return Protocol::kSharp;
    case Protocol::kCanalSatLD:
      return Protocol::kCanalSat;
    case Protocol::kXmp1:
    case Protocol::kXmp2:
      return Protocol::kXmp;
    case Protocol::kScAtl6:
    case Protocol::kSampo:
      return Protocol::kEmerson;
    case Protocol::kNokia:
      return Protocol::kRcMm24;
    case Protocol::kNokia12:
      return Protocol::kRcMm12;
    case Protocol::kNokia32:
      return Protocol::kRcMm32;
    case Protocol::kAudiovox:
      return Protocol::kProton;
    case Protocol::kRc6632:
      return Protocol::kMce;
    case Protocol::kMultibrackets:
      return Protocol::kLutron;
    case Protocol::kF12:
      return Protocol::kSymphony;
    case Protocol::kMilesTag2Shot:
      return Protocol::kEpson;
    case Protocol::kAkai:
      return Protocol::kMatsui;
    case Protocol::kCanon:
    case Protocol::kThomson7:
      return Protocol::kThomson;
    case Protocol::kStreamZap:
      return Protocol::kRc5;
    case Protocol::kViewstar:
      return Protocol::kDishplayer;
    default:
      return p;
  }
}

// Never a wrong name: a damaged code read frame by frame names its own
// protocol's family or nothing.
TEST(CaptureReading, NeverNamesARandomlyDamagedCaptureWrongly) {
  std::mt19937 random(7);
  int named = 0;
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    Protocol protocol = static_cast<Protocol>(i);
    const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
    for (int k = 0; k < 200; ++k) {
      irsignal::Params p;
      for (int slot = 0; slot < irsignal::kParamSlots; ++slot) {
        uint64_t span = uint64_t{info.maxima.slot(slot)} - info.minima.slot(slot) + 1;
        p.slot(slot) = info.minima.slot(slot) + static_cast<uint32_t>(random() % span);
      }
      Signal s = encoded({protocol, p});
      Signal c = capture(s.carrierHz, {s.once, s.repeat, s.repeat});
      size_t at = random() % c.once.size();
      c.once[at] = static_cast<uint32_t>(c.once[at] * (0.3 + (random() % 270) / 100.0));
      Reading r = irsignal::readSignal(c);
      for (const Piece& piece : r.pieces) {
        if (piece.kind != Piece::kMessage) continue;
        ++named;
        EXPECT_EQ(family(piece.message.protocol), family(protocol))
            << irsignal::describe({protocol, p}) << " read as "
            << irsignal::describe(piece.message);
      }
    }
  }
  EXPECT_GT(named, 0);
}

}  // namespace
