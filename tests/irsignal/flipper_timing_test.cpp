// Parsed Flipper signals rendered as the Flipper's own decoders read them:
// a decoder with the Flipper's timing (as real captures show it: NEC's
// 9000/4500 µs lead-in, Pioneer's 8500/4225 with bits of 500/500 and
// 500/1500 µs, RCA's 4000/4000 with bits of 500/1000 and 500/2000 µs; 200 µs
// of tolerance on a lead-in, 120 µs on a bit) must read the rendering of
// each parsed signal as the same message, and Pioneer's as Pioneer, not NEC.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "irsignal/flipper.h"
#include "support/test_files.h"

namespace {

using irsignal::Durations;
using irsignal::FlipperParsed;

struct FlipperTiming {
  const char* name;
  uint32_t leadMark, leadSpace;
  uint32_t bitMark, zeroSpace, oneSpace;
  int bits;
};
const FlipperTiming kNec{"NEC", 9000, 4500, 560, 560, 1690, 32};
const FlipperTiming kPioneer{"Pioneer", 8500, 4225, 500, 500, 1500, 32};
const FlipperTiming kRca{"RCA", 4000, 4000, 500, 1000, 2000, 24};

bool near(uint32_t actual, uint32_t nominal, uint32_t tolerance) {
  return actual + tolerance >= nominal && actual <= nominal + tolerance;
}

// The bits of the first frame as the Flipper reads them, least significant
// first: false when the timing does not fit.
bool readFrame(const Durations& d, const FlipperTiming& t, uint64_t* bits) {
  size_t need = 2 + 2 * static_cast<size_t>(t.bits) + 1;
  if (d.size() < need || !near(d[0], t.leadMark, 200) || !near(d[1], t.leadSpace, 200)) {
    return false;
  }
  *bits = 0;
  for (int b = 0; b < t.bits; ++b) {
    uint32_t mark = d[2 + 2 * b], space = d[3 + 2 * b];
    if (!near(mark, t.bitMark, 120)) return false;
    if (near(space, t.oneSpace, 120)) {
      *bits |= uint64_t{1} << b;
    } else if (!near(space, t.zeroSpace, 120)) {
      return false;
    }
  }
  return near(d[need - 1], t.bitMark, 120);
}

// What the Flipper reads of a frame's bits as its address and command.
FlipperParsed fieldsOf(const FlipperTiming& t, uint64_t bits) {
  if (t.bits == 24) {  // address:4, command:8, then both complemented
    return {t.name, static_cast<uint32_t>(bits & 0xF), static_cast<uint32_t>((bits >> 4) & 0xFF)};
  }
  return {t.name, static_cast<uint32_t>(bits & 0xFF), static_cast<uint32_t>((bits >> 16) & 0xFF)};
}

// Checks one parsed signal's rendering against the decoders.
void expectReadAsFlipperDoes(const FlipperParsed& parsed) {
  char address[32], command[32];
  std::snprintf(address, sizeof address, "%02X %02X %02X %02X", parsed.address & 0xFF,
                (parsed.address >> 8) & 0xFF, (parsed.address >> 16) & 0xFF, parsed.address >> 24);
  std::snprintf(command, sizeof command, "%02X %02X 00 00", parsed.command & 0xFF,
                (parsed.command >> 8) & 0xFF);
  std::string text =
      "Filetype: IR signals file\nVersion: 1\nname: K\ntype: parsed\nprotocol: " + parsed.protocol +
      "\naddress: " + address + "\ncommand: " + command + "\n";
  irsignal::FlipperFile file;
  irsignal::FlipperProblem error;
  ASSERT_TRUE(irsignal::readFlipper(text, &file, &error)) << error.text;
  ASSERT_EQ(file.signals.size(), 1u);
  const Durations& once = file.signals[0].signal.once;
  const FlipperTiming* own = parsed.protocol == "NEC"       ? &kNec
                             : parsed.protocol == "Pioneer" ? &kPioneer
                                                            : &kRca;
  uint64_t bits = 0;
  ASSERT_TRUE(readFrame(once, *own, &bits)) << parsed.protocol << " does not read its rendering";
  FlipperParsed read = fieldsOf(*own, bits);
  EXPECT_EQ(read.address, parsed.address);
  EXPECT_EQ(read.command, parsed.command);
  for (const FlipperTiming* other : {&kNec, &kPioneer, &kRca}) {
    if (other == own) continue;
    EXPECT_FALSE(readFrame(once, *other, &bits)) << other->name << " reads it";
  }
  // The frame is followed by the gap the Flipper waits for: Pioneer's 26 ms
  // and more, RCA's 8 ms.
  if (own != &kNec) {
    size_t gap = 2 + 2 * static_cast<size_t>(own->bits) + 1;
    ASSERT_LT(gap, once.size());
    EXPECT_GE(once[gap], own == &kPioneer ? 26000u : 7500u);
  }
}

TEST(FlipperTiming, ParsedPioneerRcaAndNecRenderAsTheFlippersDecodersReadThem) {
  const FlipperParsed cases[] = {
      {"Pioneer", 0xAF, 0x36}, {"Pioneer", 0xA5, 0x1C}, {"Pioneer", 0x00, 0xFF},
      {"RCA", 0x0F, 0x54},     {"RCA", 0x07, 0xE2},     {"RCA", 0x00, 0x00},
      {"NEC", 0x04, 0x08},
  };
  for (const FlipperParsed& c : cases) {
    SCOPED_TRACE(c.protocol + " " + std::to_string(c.address) + " " + std::to_string(c.command));
    expectReadAsFlipperDoes(c);
  }
}

// Every parsed Pioneer, RCA and NEC signal of the shared corpus's files.
TEST(FlipperTiming, RealParsedSignalsRenderAsTheFlippersDecodersReadThem) {
  auto files = loadFlipperFiles();
  if (files.empty()) GTEST_SKIP() << "the shared corpus (../shared/ir-corpus) is not there";
  int checked = 0;
  for (const auto& [name, content] : files) {
    irsignal::FlipperFile file;
    irsignal::FlipperProblem error;
    if (!irsignal::readFlipper(content, &file, &error)) continue;
    for (const irsignal::FlipperSignal& s : file.signals) {
      if (!s.parsed) continue;
      const std::string& p = s.message.protocol;
      if (p != "Pioneer" && p != "RCA" && p != "NEC") continue;
      SCOPED_TRACE(name + " " + s.name);
      expectReadAsFlipperDoes(s.message);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
