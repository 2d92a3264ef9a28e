// The decoder against the remote definitions of Debian's lirc-compat-remotes:
// the keys an import brings in from a remote whose definition is plainly
// NEC (space-encoded, a 9000/4500 header, 32 bits, 560/1690 one bits and
// the 560 µs stop pulse), RC5 (the RC5 flag, the start bit and 13 more) or
// RC6 (the RC6 flag, modes 0 and 6) must decode to that protocol, with the
// device and function the definition's bits give.
// Skipped, saying so, where the remotes are not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "transfer/import_sources.h"
#include "irsignal/irsimsend.h"
#include "irsignal/lirc.h"
#include "irsignal/protocols.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using irsignal::LircRemote;
using irsignal::Protocol;

bool near(uint32_t value, uint32_t nominal) {
  return value * 100 >= nominal * 80 && value * 100 <= nominal * 120;
}

uint32_t reversed8(uint32_t byte) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) r |= ((byte >> i) & 1) << (7 - i);
  return r;
}

// What a plain definition says a key sends.
struct Expected {
  const char* family;  // "NEC", "RC5", "RC6"
  std::vector<Protocol> protocols;
  irsignal::Params params;  // D S F (as the protocol names them); T is not compared
  bool checkS = false;
};

// The bits of a key as LIRC sends them, first bit highest: pre_data, the
// code, post_data.
uint64_t keyBits(const LircRemote& r, uint64_t code, uint32_t* count) {
  *count = r.preDataBits + r.bits + r.postDataBits;
  return ((r.preData << r.bits | code) << r.postDataBits) | r.postData;
}

// The family of a definition that is plainly NEC, RC5 or RC6, and what it
// says `code` sends; false for any other definition.
bool plainExpectation(const LircRemote& r, uint64_t code, Expected* e) {
  const uint32_t kOtherFlags = irsignal::kLircRawCodes | irsignal::kLircRepeatHeader;
  if (r.raw || (r.flags & kOtherFlags) != 0 || !r.unrendered.empty()) return false;
  uint32_t n = 0;
  uint64_t v = keyBits(r, code, &n);
  if ((r.flags & irsignal::kLircReverse) != 0) return false;
  if ((r.flags & irsignal::kLircShiftEnc) != 0) {
    // Start bit, field bit, toggle, 5 address bits, 6 command bits. The
    // start bit's pulse is plead, or the start bit is the first of 14 bits
    // (a plead before 14 bits sends a bit more than RC5 has).
    if (!(r.plead != 0 ? n == 13 : n == 14 && ((v >> 13) & 1) == 1)) return false;
    e->family = "RC5";
    e->protocols = {Protocol::kRc5};
    e->params.d = (v >> 6) & 0x1F;
    e->params.f = (v & 0x3F) | (((v >> 12) & 1) == 0 ? 0x40 : 0);
    return true;
  }
  if ((r.flags & irsignal::kLircRc6) != 0) {
    // Start bit, three mode bits, the double toggle, then the fields. A
    // one in LIRC's RC6 values is the protocol's zero (the opposite phase),
    // so the protocol's bits are their complement.
    uint64_t w = ~v & ((uint64_t{1} << n) - 1);
    e->family = "RC6";
    if (n == 21 && ((w >> 17) & 0xF) == 0x8) {
      e->protocols = {Protocol::kRc6};
      e->params.d = (w >> 8) & 0xFF;
      e->params.f = w & 0xFF;
      return true;
    }
    if (n == 37 && ((w >> 33) & 0xF) == 0xE && ((w >> 24) & 0xFF) == 128) {
      e->protocols = {Protocol::kMce};
      e->params.s = (w >> 16) & 0xFF;
      e->params.d = (w >> 8) & 0x7F;
      e->params.f = w & 0xFF;
      e->checkS = true;
      return true;
    }
    return false;
  }
  bool spaceEncoded = (r.flags & ~(irsignal::kLircSpaceEnc | irsignal::kLircConstLength)) == 0;
  if (!spaceEncoded || n != 32 || !near(r.header.pulse, 9000) || !near(r.header.space, 4500) ||
      !near(r.one.pulse, 560) || !near(r.one.space, 1690) || !near(r.zero.pulse, 560) ||
      !near(r.zero.space, 560) || !near(r.ptrail, 560)) {
    return false;
  }
  // LIRC sends the highest bit first; NEC sends each byte lowest bit first.
  e->family = "NEC";
  e->protocols = {Protocol::kNec1, Protocol::kNec2, Protocol::kNec1F16, Protocol::kNec2F16,
                  Protocol::kPioneer};
  e->params.d = reversed8((v >> 24) & 0xFF);
  e->params.s = reversed8((v >> 16) & 0xFF);
  uint32_t f = reversed8((v >> 8) & 0xFF);
  uint32_t notF = reversed8(v & 0xFF);
  e->params.f = notF == (~f & 0xFF) ? f : f | notF << 8;  // else an -f16 message
  e->checkS = true;
  return true;
}

struct Tally {
  int keys = 0;
  int agree = 0;
  std::vector<std::string> disagreements;
};

TEST(LircCompatRemotes, PlainNecRc5AndRc6KeysDecodeToWhatTheirBitsSay) {
  fs::path folder = irsignal::lircRemotesFolder();
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << folder << " is missing: lirc-compat-remotes is not installed";
  }
  std::vector<fs::path> files = irsignal::lircCompatFiles(/*everyDefinition=*/true);

  std::map<std::string, Tally> tallies;
  int imports = 0;  // every key imported, plain or not
  for (const fs::path& path : files) {
    std::string text = readFile(path.string());
    SourceReader reader;
    if (reader.add(path.string(), text).format != irsignal::SourceFormat::kLircConf) continue;
    ImportedSources imported = reader.finish();
    irsignal::LircFile parsed = irsignal::parseLirc(text);
    for (const ImportedRemote& remote : imported.remotes) {
      auto definition =
          std::find_if(parsed.remotes.begin(), parsed.remotes.end(),
                       [&remote](const LircRemote& r) { return r.line == remote.line; });
      if (definition == parsed.remotes.end()) continue;
      for (const ImportedCommand& command : remote.commands) {
        ++imports;
        auto key = std::find_if(
            definition->codes.begin(), definition->codes.end(),
            [&command](const irsignal::LircCode& c) { return c.line == command.line; });
        Expected expected;
        if (key == definition->codes.end() || key->values.size() != 1 ||
            !plainExpectation(*definition, key->values[0], &expected)) {
          continue;
        }
        Tally& tally = tallies[expected.family];
        ++tally.keys;
        irsignal::Decoded decoded;
        ASSERT_TRUE(irsignal::decodePronto(command.code, &decoded));
        const irsignal::Params& got = decoded.message.params;
        bool agrees = std::count(expected.protocols.begin(), expected.protocols.end(),
                                 decoded.message.protocol) > 0 &&
                      got.d == expected.params.d && got.f == expected.params.f &&
                      (!expected.checkS || got.s == expected.params.s);
        if (agrees) {
          ++tally.agree;
          continue;
        }
        irsignal::Message wanted{expected.protocols[0], expected.params};
        tally.disagreements.push_back(fs::relative(path, folder).string() + ":" +
                                      std::to_string(command.line) + " " + remote.name + " " +
                                      command.name + ": bits say " + irsignal::describe(wanted) +
                                      ", decoded " +
                                      (decoded.message.protocol == Protocol::kUnknown
                                           ? std::string("unknown (near ") +
                                                 irsignal::protocolInfo(decoded.nearMiss).name + ")"
                                           : irsignal::describe(decoded.message)));
      }
    }
  }

  int keys = 0;
  std::printf("%d keys imported from %zu files\n", imports, files.size());
  for (const auto& [family, tally] : tallies) {
    keys += tally.keys;
    std::printf("%s: %d keys of plain definitions, %d agree (%.1f %%)\n", family.c_str(),
                tally.keys, tally.agree, tally.keys == 0 ? 0.0 : 100.0 * tally.agree / tally.keys);
    for (const std::string& line : tally.disagreements) std::printf("  %s\n", line.c_str());
  }
  EXPECT_GT(keys, 0);
  for (const auto& [family, tally] : tallies) {
    EXPECT_EQ(tally.agree, tally.keys) << family << ": keys whose decoding does not agree";
  }
}

}  // namespace
