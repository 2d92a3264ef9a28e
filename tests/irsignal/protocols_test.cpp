// The protocol encoders and decoders: every protocol against durations
// worked out by hand from its frame description, decode(encode(x)) = x over
// the parameter ranges, damaged codes that must not be named, and the real
// codes of the shared corpus.
#include "irsignal/protocols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "irsignal/captures.h"
#include "irsignal/hand_signals.h"
#include "irsignal/irp.h"
#include "irsignal/pronto.h"
#include "support/test_files.h"

namespace {

using irsignal::Decoded;
using irsignal::Durations;
using irsignal::Message;
using irsignal::Params;
using irsignal::Protocol;
using irsignal::Signal;
using irsignal_test::HandCase;
using irsignal_test::params;
using irsignal_test::withMore;

// The rows whose messages another row claims when both render them alike,
// by its preference or because the first leaves them to it: the -f16 forms
// those whose function carries its complement (and NEC1-rnc's, Tivo's and
// Apple's), Kaseikyo and Kaseikyo56 the vendors' own forms, Thomson all of
// Thomson7's bits, XMP the forms whose function has a zero byte, Sampo the
// messages whose S is the ~D of Emerson and ScAtl-6 (one frame at two
// carriers), RC6-6-32 the MCE ones; NECx-f16 NECx2 those whose E
// complements F; NEC1-rnc and Apple NEC1 the frames whose fourth byte
// complements the third, NEC1-rnc Apple those of Apple's S and parity;
// Pioneer-2Part Pioneer those of two equal parts; Audiovox Proton the
// frames whose gaps Proton's period allows (one frame, but for the gap),
// as the Nokia forms RC-MM theirs; Lutron Multibrackets the few messages
// whose marks and spaces of whole units of 2.3 ms are also of 5 ms, Epson
// MilesTag2-Shot those of MilesTag2's symbols alone, Anthem NEC2 those
// whose three frames NEC2's period and complement allow.
bool leaves(Protocol from, Protocol to) {
  using P = Protocol;
  static const std::map<P, std::set<P>> kLeaves = {
      {P::kNec1F16, {P::kNec1, P::kNec1Rnc, P::kTivo, P::kApple}},
      {P::kNec2F16, {P::kNec2}},
      {P::kNec1Rnc, {P::kNec1, P::kApple}},
      {P::kNecxF16, {P::kNecx2}},
      {P::kApple, {P::kNec1}},
      {P::kTivo, {P::kNec1}},
      {P::kPioneer2Part, {P::kPioneer}},
      {P::kAudiovox, {P::kProton}},
      {P::kNokia, {P::kRcMm24}},
      {P::kNokia12, {P::kRcMm12}},
      {P::kNokia32, {P::kRcMm32}},
      {P::kLutron, {P::kMultibrackets}},
      {P::kEpson, {P::kMilesTag2Shot}},
      {P::kAnthem, {P::kNec2}},
      {P::kKaseikyo,
       {P::kPanasonic, P::kFujitsu, P::kTeacK, P::kMitsubishiK, P::kDenonK, P::kJvc48,
        P::kSharpDvd}},
      {P::kKaseikyo56, {P::kPanasonic2, P::kFujitsu56, P::kJvc56}},
      {P::kThomson, {P::kThomson7}},
      {P::kXmp, {P::kXmp1, P::kXmp2}},
      {P::kXmp2, {P::kXmp1}},
      {P::kSampo, {P::kEmerson, P::kScAtl6}},
      {P::kRc6632, {P::kMce}},
  };
  auto found = kLeaves.find(from);
  return found != kLeaves.end() && found->second.count(to) != 0;
}

// What decode() gives for a message: the message, or the message of a
// protocol it leaves it to, which sends its frames alike (but perhaps for
// the gap after them).
Message canonical(const Message& m) {
  Signal mine;
  EXPECT_TRUE(irsignal::encode(m, &mine));
  Message decoded = irsignal::decode(mine).message;
  return leaves(m.protocol, decoded.protocol) ? decoded : m;
}

TEST(ProtocolEncode, RendersEveryProtocolAsWorkedOutByHand) {
  std::set<Protocol> covered;
  for (const HandCase& c : irsignal_test::handCases()) {
    SCOPED_TRACE(irsignal::describe(c.message));
    Signal signal;
    ASSERT_TRUE(irsignal::encode(c.message, &signal));
    EXPECT_EQ(signal.carrierHz, c.carrierHz);
    Durations once = c.onceDurations();
    Durations repeat = c.repeatDurations();
    EXPECT_EQ(signal.once, once);
    EXPECT_EQ(signal.repeat, repeat);
    covered.insert(c.message.protocol);

    // And the hand-made durations decode to the message, exactly (or to
    // the message of the row it is left to).
    Signal hand{c.carrierHz, 0, once, repeat};
    Decoded decoded = irsignal::decode(hand);
    EXPECT_EQ(decoded.message, canonical(c.message)) << irsignal::describe(decoded.message);
    if (decoded.message.protocol == c.message.protocol) {
      EXPECT_TRUE(decoded.onceIsFrame);
      EXPECT_TRUE(decoded.repeatIsRepeatFrame);
    }
  }
  EXPECT_EQ(covered.size(), static_cast<size_t>(irsignal::kProtocolCount - 1));
}

TEST(ProtocolEncode, RefusesParametersOutOfRange) {
  Signal signal;
  signal.carrierHz = 1;
  const Message cases[] = {
      {Protocol::kUnknown, params(0, 0, 0)},      {Protocol::kNec1, params(256, 0, 0)},
      {Protocol::kRc5, params(0, 0, 128)},        {Protocol::kRc5, params(0, 0, 0, 2)},
      {Protocol::kSony12, params(32, 0, 0)},      {Protocol::kKaseikyo, params(16, 0, 0)},
      {Protocol::kMitsubishi, params(128, 0, 0)}, {Protocol::kNec1, params(0, 0, 0, 1)},
      {Protocol::kNec1F16, params(0, 0, 65536)},  {Protocol::kAiwa, params(0, 32, 0)},
  };
  for (const Message& m : cases) {
    SCOPED_TRACE(irsignal::describe(m));
    EXPECT_FALSE(irsignal::encode(m, &signal));
  }
  EXPECT_EQ(signal.carrierHz, 1u);
}

TEST(ProtocolNames, ReadAndWriteAlike) {
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    Protocol p = static_cast<Protocol>(i), back = Protocol::kUnknown;
    ASSERT_TRUE(irsignal::protocolFromName(irsignal::protocolInfo(p).name, &back));
    EXPECT_EQ(back, p);
  }
  Protocol p;
  ASSERT_TRUE(irsignal::protocolFromName("rc6_6_20", &p));
  EXPECT_EQ(p, Protocol::kRc6620);
  EXPECT_FALSE(irsignal::protocolFromName("NEC", &p));
  EXPECT_EQ(irsignal::describe({Protocol::kKaseikyo, params(2, 3, 4, 0, 5, 6, 7)}),
            "Kaseikyo D=2 S=3 F=4 E=5 M=6 N=7");
  EXPECT_EQ(irsignal::defaultSubdevice(Protocol::kNec1, 4), 251u);
  EXPECT_EQ(irsignal::defaultSubdevice(Protocol::kRc5, 4), 0u);
}

// A press leaves what the row's assignments after the repeating part give
// its kept parameters: RC5's toggle flips, Dyson's counts to 2 and starts
// again; a protocol that keeps nothing (NEC1, CanalSat's T set inside each
// frame) has no next press.
TEST(ProtocolPresses, StepWhatTheRowKeepsFromPressToPress) {
  struct Case {
    Message first;
    std::vector<uint32_t> toggles;  // T of the presses after the first; empty: none kept
  };
  const Case cases[] = {
      {{Protocol::kRc5, params(5, 0, 12, 0)}, {1, 0, 1}},
      {{Protocol::kRc6, params(4, 0, 77, 1)}, {0, 1}},
      {{Protocol::kMce, params(15, 4, 13, 0)}, {1, 0}},
      {{Protocol::kDyson, params(0x45, 0, 0x1A, 0)}, {1, 2, 0, 1}},
      {{Protocol::kNec1, params(4, 251, 8)}, {}},
      {{Protocol::kCanalSat, params(1, 2, 3)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(irsignal::describe(c.first));
    Message m = c.first;
    if (c.toggles.empty()) {
      EXPECT_FALSE(irsignal::nextPress(&m));
      EXPECT_EQ(m, c.first);
      continue;
    }
    for (uint32_t t : c.toggles) {
      ASSERT_TRUE(irsignal::nextPress(&m));
      Message expected = c.first;
      expected.params.t = t;
      EXPECT_EQ(m, expected);
    }
  }
}

// Each row's IRP text as the engine reads it, written back: the same text.
// And every row is one the engine runs: its smallest message encodes and
// decodes to itself.
TEST(ProtocolTable, ReadsEveryRowAsItsTextSays) {
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    const irsignal::ProtocolInfo& info = irsignal::protocolInfo(static_cast<Protocol>(i));
    SCOPED_TRACE(info.name);
    irsignal::irp::Protocol parsed;
    std::string error;
    ASSERT_TRUE(irsignal::irp::parse(info.irp, &parsed, &error)) << error;
    EXPECT_EQ(irsignal::irp::write(parsed), info.irp);
    Message smallest{static_cast<Protocol>(i), info.minima};
    Signal signal;
    ASSERT_TRUE(irsignal::encode(smallest, &signal));
    // Or a row it leaves the message to names it (Pioneer-2Part's two
    // equal parts are Pioneer's).
    Message back = irsignal::decodeAs(smallest.protocol, signal).message;
    if (back.protocol == Protocol::kUnknown) back = irsignal::decode(signal).message;
    EXPECT_TRUE(back == smallest || leaves(smallest.protocol, back.protocol))
        << irsignal::describe(back);
  }
}

// The guide lists the table as it is: every row's name and IRP text.
TEST(ProtocolTable, IsListedInTheGuide) {
  std::string guide = readFile(sourceFile("docs/protocols.md"));
  ASSERT_FALSE(guide.empty()) << "docs/protocols.md cannot be read";
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    const irsignal::ProtocolInfo& info = irsignal::protocolInfo(static_cast<Protocol>(i));
    EXPECT_NE(guide.find("- **" + std::string(info.name) + "** ("), std::string::npos) << info.name;
    EXPECT_NE(guide.find("`" + std::string(info.irp) + "`"), std::string::npos) << info.name;
  }
}

TEST(ProtocolTable, ReadsIrpAsWritten) {
  // Blanks are passed over; what is not IRP is refused with where.
  irsignal::irp::Protocol parsed;
  std::string error;
  ASSERT_TRUE(
      irsignal::irp::parse("{38k, 264} <1,-3|1,-7> (D:5, ~F:8, 2:2, 1, -165)* "
                           "[D:0..31, F:0..255]",
                           &parsed, &error));
  EXPECT_EQ(irsignal::irp::write(parsed),
            "{38k,264}<1,-3|1,-7>(D:5,~F:8,2:2,1,-165)*[D:0..31,F:0..255]");
  const char* broken[] = {
      "", "{38k,564}", "{38k,564}<1,-1|1,-3>(D:8", "{38k,564}<1,-1|1,-3>(D:8)[D:0..]",
      "{38k,564}<1,-1|1,-3>(D:)", "{38k,564}<1,-1|1,-3>(D:8)*x",
      // Numbers past what the engine holds.
      "{38k,564,44411111111111111111111111111111111111111%}<1,-1|1,-3>(D:8)",
      "{38k,564}<1,-1|1,-3>(D:8)99999999999", "{38k,564}<1,-1|1,-3>(D:8)[D:0..99999999999]"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(irsignal::irp::parse(text, &parsed, &error));
    EXPECT_NE(error, "");
  }
  // Nesting, the top stream counted: 32 levels of parentheses, unary
  // operators, streams or variations read, 33 do not, and thousands do not
  // run the reader off its stack.
  auto times = [](const char* text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const std::function<std::string(int)> kinds[] = {
      [&](int n) { return "(" + times("(", n - 1) + "F" + times(")", n - 1) + ":8)"; },
      [&](int n) { return "((" + times("-", n - 2) + "F):8)"; },
      [&](int n) { return times("(", n) + times(")", n); },
      [&](int n) { return "(" + times("[", n - 1) + "1" + times("]", n - 1) + ")"; },
  };
  for (const auto& kind : kinds) {
    const std::string head = "{38k,564}<1,-1|1,-3>", tail = "[F:0..255]";
    SCOPED_TRACE(kind(3));
    EXPECT_TRUE(irsignal::irp::parse(head + kind(32) + tail, &parsed, &error)) << error;
    EXPECT_FALSE(irsignal::irp::parse(head + kind(33) + tail, &parsed, &error));
    EXPECT_NE(error.find("more than 32 levels"), std::string::npos) << error;
    EXPECT_FALSE(irsignal::irp::parse(head + kind(5000) + tail, &parsed, &error));
  }
}

// Every message of `protocol` when there are at most 2^14 and `all`, else
// the corners and `samples` random ones.
std::vector<Params> parameterSample(Protocol protocol, int samples, std::mt19937& random,
                                    bool all = true) {
  const irsignal::ProtocolInfo& info = irsignal::protocolInfo(protocol);
  const Params& lo = info.minima;
  const Params& hi = info.maxima;
  uint64_t total = 1;
  for (int slot = 0; slot < irsignal::kParamSlots && total <= (1u << 14); ++slot) {
    total *= uint64_t{hi.slot(slot)} - lo.slot(slot) + 1;
  }
  std::vector<Params> out;
  if (all && total <= (1u << 14)) {
    for (uint64_t i = 0; i < total; ++i) {
      uint64_t k = i;
      Params p;
      for (int slot = 0; slot < irsignal::kParamSlots; ++slot) {
        uint64_t span = uint64_t{hi.slot(slot)} - lo.slot(slot) + 1;
        p.slot(slot) = lo.slot(slot) + static_cast<uint32_t>(k % span);
        k /= span;
      }
      out.push_back(p);
    }
    return out;
  }
  out.push_back(lo);
  out.push_back(hi);
  for (int i = 0; i < samples; ++i) {
    Params p;
    for (int slot = 0; slot < irsignal::kParamSlots; ++slot) {
      uint64_t span = uint64_t{hi.slot(slot)} - lo.slot(slot) + 1;
      p.slot(slot) = lo.slot(slot) + static_cast<uint32_t>(random() % span);
    }
    out.push_back(p);
  }
  return out;
}

TEST(ProtocolDecode, GivesBackEveryEncodedMessage) {
  std::mt19937 random(11);
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    Protocol protocol = static_cast<Protocol>(i);
    SCOPED_TRACE(irsignal::protocolInfo(protocol).name);
    for (const Params& p : parameterSample(protocol, 4000, random)) {
      Message message{protocol, p};
      Signal signal;
      ASSERT_TRUE(irsignal::encode(message, &signal));
      Decoded decoded = irsignal::decode(signal);
      ASSERT_EQ(decoded.message, canonical(message))
          << irsignal::describe(message) << " came back as " << irsignal::describe(decoded.message);
      // As the row renders it; a row it is left to may frame it otherwise.
      if (decoded.message.protocol == protocol) {
        ASSERT_TRUE(decoded.onceIsFrame && decoded.repeatIsRepeatFrame);
      }
    }
  }
}

// Where a row leaves a message to another that reads its frames alike, a
// signal that is exactly the first row's rendering is still its message
// when the rows' units differ (what another tool's encoder or irhost's own
// made), and a capture of it off by a few per cent is the other's; a lone
// frame of a row sent once is the frame of the row it is left to, whose
// repeat frames it lacks.
TEST(ProtocolDecode, NamesARowsOwnRenderingWhereAnotherRowReadsItsFramesAlike) {
  struct Case {
    Message sent;
    uint32_t stretchPercent;  // every duration made this much longer
    Message named;
    bool repeatIsRepeatFrame;
  };
  const Message epson{Protocol::kEpson, withMore(params(170, 138, 0), 40, 0, 2)};
  const Message milesTag{Protocol::kMilesTag2Shot, params(12, 0, 4)};
  const Message anthem{Protocol::kAnthem, withMore(params(255, 255, 62), 3)};
  const Message nec2{Protocol::kNec2, params(255, 255, 251)};
  const Message lutron{Protocol::kLutron, withMore(params(0, 0, 0), 0)};
  const Case cases[] = {
      {epson, 0, epson, true},
      {milesTag, 0, milesTag, true},
      {epson, 3, milesTag, true},
      {anthem, 0, anthem, true},
      {nec2, 0, nec2, true},
      {lutron, 0, lutron, true},
      {{Protocol::kNecxF16, params(10, 4, 255, 0, 0)},
       0,
       {Protocol::kNecx2, params(10, 4, 255)},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(irsignal::describe(c.sent) + " stretched by " + std::to_string(c.stretchPercent) +
                 " %");
    Signal signal;
    ASSERT_TRUE(irsignal::encode(c.sent, &signal));
    for (Durations* part : {&signal.once, &signal.repeat}) {
      for (uint32_t& d : *part) d += d * c.stretchPercent / 100;
    }
    Decoded decoded = irsignal::decode(signal);
    EXPECT_EQ(decoded.message, c.named);
    EXPECT_TRUE(decoded.onceIsFrame);
    EXPECT_EQ(decoded.repeatIsRepeatFrame, c.repeatIsRepeatFrame);
  }
}

TEST(ProtocolDecode, AcceptsTimingWithinTheStatedTolerance) {
  // Marks long and spaces short, as receivers capture them: by 20 % (9 %
  // in bi-phase, where RC5x has durations of five units), or by 90 µs; then
  // through Pronto text, in carrier periods. Where a duration is read as the
  // nearest symbol's and the symbols lie close (less than 1.7 times apart,
  // RECS80 and Jerrold), by 10 % or 60 µs; where there are more than two
  // symbols, their spaces 136 to 167 µs apart (the hand cases give no bits
  // for them), by 2 % or 40 µs. Where a bit is one mark or one space
  // (Lutron), a run of eight units 20 % long reads as ten: by 4 % or 90 µs.
  // Where a zero's and a one's durations lie less than 360 µs apart (Revox's
  // and Barco's units of 15 and 10 µs), or a bi-phase half-bit is shorter
  // than 400 µs (Arris' 320, which Pronto's periods round by 13 µs more), by
  // a quarter of that gap and by 80 µs.
  auto close = [](const HandCase& c) {
    for (size_t half = 0; half < c.zero.size() && half < c.one.size(); ++half) {
      double a = std::abs(c.zero[half]), b = std::abs(c.one[half]);
      if (a != b && std::max(a, b) < 1.7 * std::min(a, b)) return true;
    }
    return false;
  };
  for (const HandCase& c : irsignal_test::handCases()) {
    bool manySymbols = c.zero.empty();
    bool biphase = !manySymbols && (c.zero[0] < 0 || c.one[0] < 0);
    bool runs = !manySymbols && c.zero.size() == 1;
    uint32_t percent = manySymbols ? 2 : runs ? 4 : close(c) ? 10 : biphase ? 9 : 20;
    uint32_t micros = manySymbols ? 40 : close(c) ? 60 : 90;
    for (size_t half = 0; !manySymbols && half < c.zero.size() && half < c.one.size(); ++half) {
      uint32_t apart =
          static_cast<uint32_t>(std::abs(std::abs(c.zero[half]) - std::abs(c.one[half])));
      if (apart != 0 && apart < 360) micros = std::min(micros, apart / 4);
    }
    if (biphase && std::abs(c.zero[0]) < 400) micros = std::min(micros, 80u);
    for (bool proportional : {true, false}) {
      SCOPED_TRACE(irsignal::describe(c.message) + (proportional ? " by percent" : " by micros"));
      Signal signal;
      ASSERT_TRUE(irsignal::encode(c.message, &signal));
      for (Durations* part : {&signal.once, &signal.repeat}) {
        for (size_t k = 0; k < part->size(); ++k) {
          uint32_t& d = (*part)[k];
          bool isMark = k % 2 == 0;
          if (proportional) {
            d = isMark ? d * (100 + percent) / 100 : d * (100 - percent) / 100;
          } else {
            d = isMark ? d + micros : d - micros;
          }
        }
      }
      Decoded decoded;
      std::string text;
      if (signal.carrierHz == 0) {
        decoded = irsignal::decode(signal);  // Pronto text needs a carrier
      } else {
        ASSERT_TRUE(irsignal::signalToPronto(signal, &text));
        ASSERT_TRUE(irsignal::decodePronto(text, &decoded));
      }
      EXPECT_EQ(decoded.message, canonical(c.message)) << text;
    }
  }
}

TEST(ProtocolDecode, ReadsCapturesThatHoldSeveralFramesInTheOncePart) {
  Signal nec, sharp;
  ASSERT_TRUE(irsignal::encode({Protocol::kNec1, params(4, 251, 8)}, &nec));
  ASSERT_TRUE(irsignal::encode({Protocol::kSharp, params(1, 0, 2)}, &sharp));
  struct Case {
    const char* what;
    Signal signal;
    uint32_t extraFrames;
  };
  auto join = [](Durations a, const Durations& b, int times) {
    for (int i = 0; i < times; ++i) a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"NEC frame and two dittos", {38000, 0, join(nec.once, nec.repeat, 2), {}}, 2},
      {"NEC frame alone", {38000, 0, nec.once, {}}, 0},
      // A capture of a Sharp press holds the frame and the inverted frame:
      // the first half of the repeat.
      {"Sharp frame and inverted frame",
       {38000,
        0,
        join(sharp.once, Durations(sharp.repeat.begin(), sharp.repeat.begin() + 32), 1),
        {}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded decoded = irsignal::decode(c.signal);
    EXPECT_NE(decoded.message.protocol, Protocol::kUnknown);
    EXPECT_EQ(decoded.extraFrames, c.extraFrames);
    EXPECT_EQ(decoded.onceIsFrame, c.extraFrames == 0);
    EXPECT_FALSE(decoded.repeatIsRepeatFrame);
  }
}

// A capture can hold nothing but repeat frames (a key held before the
// capture began): no protocol claims it, and it is named as repeat frames
// of the protocol they belong to, with what they carry.
TEST(ProtocolDecode, NamesCodesOfRepeatFramesAlone) {
  auto repeatOf = [](Message m) {
    Signal s;
    EXPECT_TRUE(irsignal::encode(m, &s));
    return s;
  };
  Signal nec = repeatOf({Protocol::kNec1, params(4, 251, 8)});
  Signal necx = repeatOf({Protocol::kNecx1, params(7, 7, 2)});
  Signal jvc = repeatOf({Protocol::kJvc, params(3, 0, 9)});
  Signal sharp = repeatOf({Protocol::kSharp, params(1, 0, 2)});
  Signal brokenDitto = nec;
  brokenDitto.repeat[0] = 4000;  // a lead-in mark that no repeat frame has
  struct Case {
    const char* what;
    Signal signal;
    Protocol protocol;
    bool whole;
    Params carried;
    uint32_t onceFrames, repeatFrames;
  };
  const Case cases[] = {
      {"NEC dittos", {38000, 0, nec.repeat, nec.repeat}, Protocol::kNec1, false, {}, 1, 1},
      {"NECx1 repeats", {38000, 0, {}, necx.repeat}, Protocol::kNecx1, false, {}, 1, 0},
      {"JVC repeats", {38000, 0, {}, jvc.repeat}, Protocol::kJvc, true, params(3, 0, 9), 1, 0},
      {"Sharp repeats",
       {38000, 0, sharp.repeat, sharp.repeat},
       Protocol::kSharp,
       true,
       params(1, 0, 2),
       1,
       1},
      {"a broken ditto", {38000, 0, {}, brokenDitto.repeat}, Protocol::kUnknown, false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded d = irsignal::decode(c.signal);
    EXPECT_EQ(d.message.protocol, Protocol::kUnknown);
    EXPECT_EQ(d.repeatFramesOf, c.protocol);
    if (c.protocol == Protocol::kUnknown) continue;
    EXPECT_EQ(d.repeatParamsWhole, c.whole);
    if (c.whole) {
      EXPECT_EQ(d.repeatParams, c.carried);
    }
    EXPECT_EQ(d.extraFrames, c.onceFrames);
    EXPECT_EQ(d.repeatFrames, c.repeatFrames);
  }
}

TEST(ProtocolDecode, NamesNoCodeWithABrokenCheckOrAForeignDuration) {
  auto damaged = [](Message m, size_t index, uint32_t newValue) {
    Signal s;
    EXPECT_TRUE(irsignal::encode(m, &s));
    s.once[index] = newValue;
    return s;
  };
  struct Case {
    const char* what;
    Signal signal;
    Protocol nearMiss;
  };
  const Case cases[] = {
      // Bit 0 of ~F (the 25th bit, duration 2 × 25 + 1) turned from 1 to 0.
      {"NECx2 with a broken complement", damaged({Protocol::kNecx2, params(7, 7, 2)}, 51, 564),
       Protocol::kNecx2},
      {"Sony12 with a mark 30 % long", damaged({Protocol::kSony12, params(1, 0, 21)}, 2, 1560),
       Protocol::kSony12},
      {"RCA with a broken ~D", damaged({Protocol::kRca, params(15, 0, 0x54)}, 27, 1840),
       Protocol::kRca},
      // The C nibble's first bit (bit 44: duration 2 + 2 × 44 + 1) from 1 to 0.
      {"Kaseikyo with a broken checksum",
       damaged({Protocol::kKaseikyo, params(2, 0x15, 0x40, 0, 5, 3, 1)}, 91, 432),
       Protocol::kKaseikyo},
      {"NEC1 with a lead-in of 5 ms", damaged({Protocol::kNec1, params(4, 251, 8)}, 0, 5000),
       Protocol::kUnknown},
      {"Mitsubishi with D over 127",
       damaged({Protocol::kMitsubishi, params(0x47, 0, 0x12)}, 15, 2100), Protocol::kMitsubishi},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Decoded decoded = irsignal::decode(c.signal);
    EXPECT_EQ(decoded.message.protocol, Protocol::kUnknown) << irsignal::describe(decoded.message);
    EXPECT_EQ(decoded.nearMiss, c.nearMiss);
  }
}

// The protocols whose messages a single changed bit can turn into one
// another, bit for bit: a form with a check and its form without; and
// CanalSat's two speeds, whose units lie within one tolerance. The rows of
// NEC's frames check part of their bits or none (Apple a parity bit) and
// differ in their periods: one bit or one gap turns a message of one into
// another's. And a lone NECx-f16
// frame, sent once, whose lead-in mark doubles is a NEC frame.
bool sameFamily(Protocol a, Protocol b) {
  auto canalSat = [](Protocol p) { return p == Protocol::kCanalSat || p == Protocol::kCanalSatLD; };
  auto necFrame = [](Protocol p) {
    return p == Protocol::kNec1 || p == Protocol::kNec2 || p == Protocol::kNec1F16 ||
           p == Protocol::kNec2F16 || p == Protocol::kNec1Rnc || p == Protocol::kTivo ||
           p == Protocol::kApple || p == Protocol::kRoku || p == Protocol::kPioneer ||
           p == Protocol::kAnthem;
  };
  auto necFrameOrNecx = [&](Protocol p) { return necFrame(p) || p == Protocol::kNecxF16; };
  return a == b || leaves(a, b) || leaves(b, a) || (canalSat(a) && canalSat(b)) ||
         (necFrameOrNecx(a) && necFrameOrNecx(b) && (necFrame(a) || necFrame(b)));
}

// Encoded messages of every protocol, each with one duration scaled by 0.3
// to 3 or dropped with its neighbour; with the message each was made from.
std::vector<std::pair<Message, Signal>> damagedCodes() {
  std::mt19937 random(3);
  std::vector<std::pair<Message, Signal>> out;
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    Protocol protocol = static_cast<Protocol>(i);
    for (const Params& p : parameterSample(protocol, 300, random, false)) {
      Signal signal;
      EXPECT_TRUE(irsignal::encode({protocol, p}, &signal));
      size_t k = random() % signal.once.size();
      if (random() % 2) {
        signal.once[k] = static_cast<uint32_t>(signal.once[k] * (0.3 + (random() % 270) / 100.0));
      } else {
        signal.once.erase(signal.once.begin() + (k & ~size_t{1}),
                          signal.once.begin() + (k & ~size_t{1}) + 2);
      }
      out.emplace_back(canonical({protocol, p}), signal);
    }
  }
  return out;
}

// The worked-out example of every row, damaged as a capture damages it:
// without its lead-out (the closing mark and gap), and where its bits are a
// pulse and a space each, without its last bit and with that bit turned
// over (a checked field's, where the row ends on a complement or a
// checksum). None is named as the example's message, nor by a row outside
// the example's family.
TEST(ProtocolDecode, NamesNoDamagedExampleOfARow) {
  int damaged = 0, named = 0;
  for (const HandCase& c : irsignal_test::handCases()) {
    Signal signal;
    ASSERT_TRUE(irsignal::encode(c.message, &signal));
    const Durations& once = signal.once;
    if (once.size() < 8) continue;  // Canon's two bits and the like
    // Bits of a pulse and a space whose last the frame's closing mark and gap
    // follow ("...] +564 -39756").
    bool pairs = c.zero.size() == 2 && c.one.size() == 2 && c.zero[0] > 0 && c.one[0] > 0;
    std::string text = c.once;
    std::istringstream tail(text.substr(text.rfind(']') + 1));
    std::string mark, gap, more;
    pairs = pairs && text.rfind(']') != std::string::npos && (tail >> mark >> gap) &&
            !(tail >> more) && mark[0] == '+' && gap[0] == '-';
    std::vector<std::pair<const char*, Durations>> variants;
    Durations noLeadOut(once.begin(), once.end() - 2);
    variants.emplace_back("without its lead-out", noLeadOut);
    if (pairs) {
      Durations noBit = once;
      noBit.erase(noBit.end() - 4, noBit.end() - 2);
      variants.emplace_back("without its last bit", noBit);
      Durations flipped = once;
      bool one = flipped[flipped.size() - 3] == static_cast<uint32_t>(-c.one[1]) &&
                 flipped[flipped.size() - 4] == static_cast<uint32_t>(c.one[0]);
      const std::vector<int>& other = one ? c.zero : c.one;
      flipped[flipped.size() - 4] = static_cast<uint32_t>(other[0]);
      flipped[flipped.size() - 3] = static_cast<uint32_t>(-other[1]);
      variants.emplace_back("its last bit turned over", flipped);
    }
    for (const auto& [what, part] : variants) {
      SCOPED_TRACE(irsignal::describe(c.message) + " " + what);
      Signal s = signal;
      s.once = part;
      if (s.repeat == signal.once) s.repeat = part;  // damaged alike where it repeats
      Decoded decoded = irsignal::decode(s);
      ++damaged;
      if (decoded.message.protocol == Protocol::kUnknown) continue;
      ++named;
      EXPECT_NE(decoded.message, canonical(c.message)) << irsignal::describe(decoded.message);
      EXPECT_TRUE(sameFamily(decoded.message.protocol, c.message.protocol))
          << irsignal::describe(decoded.message);
    }
  }
  std::printf("damaged examples: %d, named by their family (another message): %d\n", damaged,
              named);
  EXPECT_GT(damaged, 200);
}

TEST(ProtocolDecode, NeverNamesARandomlyDamagedCodeWrongly) {
  // The decoder gives nothing, or the same protocol (where the damage turns
  // an unchecked bit, another message of it).
  int stillNamed = 0, total = 0;
  for (const auto& [message, signal] : damagedCodes()) {
    Decoded decoded = irsignal::decode(signal);
    if (decoded.message.protocol != Protocol::kUnknown) {
      ++stillNamed;
      ASSERT_TRUE(sameFamily(decoded.message.protocol, message.protocol))
          << irsignal::describe(message) << " came back as " << irsignal::describe(decoded.message);
    }
    ++total;
  }
  std::printf("damaged codes: %d, still named by their protocol: %d\n", total, stillNamed);
}

// Whether two answers agree in everything they say.
bool sameAnswer(const Decoded& a, const Decoded& b) {
  return a.message == b.message && a.onceIsFrame == b.onceIsFrame && a.onceEmpty == b.onceEmpty &&
         a.repeatIsRepeatFrame == b.repeatIsRepeatFrame && a.extraFrames == b.extraFrames &&
         a.repeatFrames == b.repeatFrames && a.repeatCut == b.repeatCut &&
         a.nearMiss == b.nearMiss && a.repeatFramesOf == b.repeatFramesOf &&
         a.repeatParamsWhole == b.repeatParamsWhole && a.repeatParams == b.repeatParams;
}

// Each protocol's messages, changed as a walk comes nearest to reading
// them: a duration made longer or shorter by the signal's shortest one (a
// unit, for the bi-phase protocols), replaced by another of its kind from
// the same signal, or a pair taken out; the once part and the repeat part,
// and the two run together as one capture that ends in a space of 100 ms.
// And captures of whole multiples of a message's shortest duration (its
// unit, or near it), which a walk in units reads far into, and of long
// runs of it, in which such a walk meets whole frames within one duration.
std::vector<Signal> nearMisses() {
  std::mt19937 random(11);
  std::vector<Signal> out;
  auto change = [&](Durations* d) {
    if (d->size() < 4) return;
    uint32_t shortest = *std::min_element(d->begin(), d->end());
    size_t k = random() % d->size();
    switch (random() % 4) {
      case 0:
        (*d)[k] += shortest;
        break;
      case 1:
        (*d)[k] = (*d)[k] > shortest ? (*d)[k] - shortest : 1;
        break;
      case 2:
        (*d)[k] = (*d)[(k % 2) + 2 * (random() % (d->size() / 2))];
        break;
      default:
        d->erase(d->begin() + static_cast<long>(k & ~size_t{1}),
                 d->begin() + static_cast<long>(k & ~size_t{1}) + 2);
    }
  };
  for (int i = 1; i < irsignal::kProtocolCount; ++i) {
    Protocol protocol = static_cast<Protocol>(i);
    for (const Params& p : parameterSample(protocol, 10, random, false)) {
      Signal signal;
      EXPECT_TRUE(irsignal::encode({protocol, p}, &signal));
      for (int variant = 0; variant < 3; ++variant) {
        Signal changed = signal;
        change(&changed.once);
        change(&changed.repeat);
        out.push_back(changed);
        changed.once.insert(changed.once.end(), changed.repeat.begin(), changed.repeat.end());
        changed.repeat.clear();
        if (changed.once.size() < 2) continue;
        changed.once.back() = 100000;
        out.push_back(changed);
      }
    }
    Signal message;
    EXPECT_TRUE(irsignal::encode({protocol, irsignal::protocolInfo(protocol).minima}, &message));
    Durations all = message.once;
    all.insert(all.end(), message.repeat.begin(), message.repeat.end());
    uint32_t unit = *std::min_element(all.begin(), all.end());
    for (int k = 0; k < 40; ++k) {
      Signal units;
      units.carrierHz = message.carrierHz;
      size_t count = 2 * (2 + random() % 20);
      for (size_t d = 0; d < count; ++d) units.once.push_back(unit * (1 + random() % 8));
      units.once.back() = 100000;
      out.push_back(units);
    }
    for (int k = 0; k < 4; ++k) {
      Signal runs = message;
      uint32_t run = static_cast<uint32_t>(unit * (100 + random() % 400));
      runs.once.insert(runs.once.begin(), {run, unit});
      runs.repeat.assign(2 * (1 + random() % 3), 0);
      for (uint32_t& d : runs.repeat) d = static_cast<uint32_t>(unit * (50 + random() % 500));
      out.push_back(runs);
    }
  }
  return out;
}

// A frame of a protocol read in units can lie within one duration (Lutron's,
// of one-unit bits and no gap): durations as long as a lircd.conf can give
// are read as quickly as short ones, and come to the answer a walk of each
// such frame comes to.
TEST(ProtocolDecode, ReadsTheLongestDurationsAsShortOnes) {
  Signal longest;
  longest.carrierHz = 40000;
  longest.once.assign(2000, 0x7FFFFFFF);
  longest.repeat.assign(2000, 0x7FFFFFFF);
  Decoded decoded = irsignal::decode(longest);
  EXPECT_EQ(decoded.message.protocol, Protocol::kUnknown);
  EXPECT_FALSE(irsignal::readSignal(longest).named());
  // A mark of seconds after a frame of one-unit bits is read alike with and
  // without the shortcuts.
  Signal lutron;
  Message all{Protocol::kLutron, irsignal_test::withMore(params(0, 0, 0), 0xFFFFFF)};
  ASSERT_TRUE(irsignal::encode(all, &lutron));
  lutron.once.push_back(2300 * 5000);
  lutron.once.push_back(2300 * 4);
  Decoded fast = irsignal::decodeAs(Protocol::kLutron, lutron);
  irsignal::setFastPathsForTesting(false);
  Decoded slow = irsignal::decodeAs(Protocol::kLutron, lutron);
  irsignal::setFastPathsForTesting(true);
  EXPECT_TRUE(sameAnswer(fast, slow)) << irsignal::describe(fast.message) << " and "
                                      << irsignal::describe(slow.message);
}

// The shortcuts only save time: without them the damaged codes, codes a
// walk comes near to, and the real ones get the same answers.
TEST(ProtocolDecode, AnswersAlikeWithoutTheShortcuts) {
  std::vector<Signal> signals = nearMisses();
  for (const auto& entry : damagedCodes()) signals.push_back(entry.second);
  for (const auto& code : loadCorpusCodes()) {
    Signal signal;
    ASSERT_TRUE(irsignal::prontoToSignal(code.pronto, &signal));
    signals.push_back(signal);
  }
  // A capture's reading, in short: its answer, its messages and its notes.
  auto summary = [](const irsignal::Reading& r) {
    std::string text = irsignal::describe(r.decoded.message) + " near " +
                       irsignal::protocolInfo(r.decoded.nearMiss).name;
    for (const irsignal::Piece& p : r.pieces) {
      text += " | " + std::to_string(p.kind) + " " + irsignal::describe(p.message) + " " +
              std::to_string(p.frames);
    }
    return text + " | " + std::to_string(r.glitches) + " " + std::to_string(r.unreadFrames) + " " +
           std::to_string(r.skewUs) + " " + (r.airCon.family ? r.airCon.family : "");
  };
  std::vector<Decoded> fast;
  std::vector<std::string> fastReadings;
  for (const Signal& signal : signals) {
    fast.push_back(irsignal::decode(signal));
    fastReadings.push_back(summary(irsignal::readSignal(signal)));
  }
  irsignal::setFastPathsForTesting(false);
  size_t differ = 0;
  for (size_t i = 0; i < signals.size(); ++i) {
    if (!sameAnswer(fast[i], irsignal::decode(signals[i]))) {
      if (++differ <= 5) {
        ADD_FAILURE() << "signal " << i << ": " << irsignal::describe(fast[i].message);
      }
    }
    std::string slow = summary(irsignal::readSignal(signals[i]));
    if (slow != fastReadings[i] && ++differ <= 5) {
      ADD_FAILURE() << "signal " << i << " read frame by frame: " << fastReadings[i] << " and "
                    << slow;
    }
  }
  irsignal::setFastPathsForTesting(true);
  EXPECT_EQ(differ, 0u) << "of " << signals.size();
}

TEST(ProtocolCorpus, RecognisesRealCodesAndNoneTwice) {
  auto codes = loadCorpusCodes();
  if (codes.empty()) GTEST_SKIP() << "the shared corpus (../shared/ir-corpus) is not there";
  std::map<std::string, int> shares;
  int nearMisses = 0;
  for (const auto& code : codes) {
    SCOPED_TRACE(code.source + " " + code.button);
    Signal signal;
    ASSERT_TRUE(irsignal::prontoToSignal(code.pronto, &signal));
    Decoded decoded = irsignal::decode(signal);
    ++shares[irsignal::protocolInfo(decoded.message.protocol).name];
    if (decoded.nearMiss != Protocol::kUnknown) ++nearMisses;

    // Every protocol on its own: any claim agrees with decode()'s parameters.
    bool decodedIsAClaim = decoded.message.protocol == Protocol::kUnknown;
    for (int i = 1; i < irsignal::kProtocolCount; ++i) {
      Decoded claim = irsignal::decodeAs(static_cast<Protocol>(i), signal);
      if (claim.message.protocol == Protocol::kUnknown) continue;
      decodedIsAClaim = decodedIsAClaim || claim.message == decoded.message;
      EXPECT_EQ(claim.message.params, decoded.message.params)
          << irsignal::describe(decoded.message) << " and " << irsignal::describe(claim.message);
    }
    EXPECT_TRUE(decodedIsAClaim);
  }
  std::printf("%zu real codes, recognised per protocol:\n", codes.size());
  for (const auto& [name, count] : shares) {
    std::printf("  %-10s %5d  %5.1f %%\n", name.c_str(), count, 100.0 * count / codes.size());
  }
  std::printf("  (unknown ones that are a near miss of a protocol: %d)\n", nearMisses);
}

}  // namespace
