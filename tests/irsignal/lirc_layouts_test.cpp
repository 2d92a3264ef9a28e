// The LIRC descriptions of protocol messages worked out from the protocol
// table: every protocol LIRC can send by bits, its description rendered as
// LIRC renders it and decoded as its own message again, with the protocol's
// own timing and with a key's measured one.
#include "irsignal/lirc_layouts.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "irsignal/lirc.h"
#include "irsignal/pronto.h"
#include "irsignal/protocols.h"

namespace irsignal {
namespace {

// A random message of `protocol` within its ranges, its toggle 0.
Message randomMessage(Protocol protocol, std::mt19937* random) {
  const ProtocolInfo& info = protocolInfo(protocol);
  Message message{protocol, {}};
  for (int slot = 0; slot < kParamSlots; ++slot) {
    if ((info.params & (1u << slot)) == 0 || slot == 3) continue;
    uint64_t span = uint64_t{info.maxima.slot(slot)} - info.minima.slot(slot) + 1;
    message.params.slot(slot) = info.minima.slot(slot) + static_cast<uint32_t>((*random)() % span);
  }
  return message;
}

// What LIRC sends for a key of `encoding`, its pre_data split off as the
// writer splits it.
bool render(const LircEncoding& encoding, Signal* sent, std::string* why) {
  LircRemote remote = encoding.remote;
  uint64_t code = encoding.code;
  if (remote.preDataBits != 0) {
    remote.bits -= remote.preDataBits;
    remote.preData = code >> remote.bits;
    code &= (uint64_t{1} << remote.bits) - 1;  // fewer than 64 once pre_data is off
  }
  LircCode key;
  key.name = "K";
  key.values = {code};
  return renderLircCode(remote, key, sent, why);
}

TEST(LircLayouts, RenderEveryProtocolLircSendsByBitsAsItsOwnMessage) {
  std::mt19937 random(26);
  std::set<std::string> described;
  for (int p = 1; p < kProtocolCount; ++p) {
    Protocol protocol = static_cast<Protocol>(p);
    if (protocolInfo(protocol).carrierHz == 0) continue;  // Pronto text needs a carrier
    for (int i = 0; i < 6; ++i) {
      Signal rendered, key;
      std::string text;
      ASSERT_TRUE(encode(randomMessage(protocol, &random), &rendered));
      ASSERT_TRUE(signalToPronto(rendered, &text) && prontoToSignal(text, &key));
      Decoded decoded = decode(key);
      SCOPED_TRACE(describe(decoded.message) + " as " + text);
      for (LircTiming timing : {LircTiming::kNominal, LircTiming::kMeasured}) {
        LircEncoding encoding;
        if (!lircEncodingOf(key, timing, &encoding)) continue;
        described.insert(encoding.protocol);
        EXPECT_EQ(encoding.protocol, std::string(protocolInfo(decoded.message.protocol).name));
        Signal sent;
        std::string why;
        ASSERT_TRUE(render(encoding, &sent, &why)) << why;
        Decoded back = decode(sent);
        EXPECT_EQ(back.message, decoded.message)
            << (timing == LircTiming::kNominal ? "nominal" : "measured") << ": "
            << describe(back.message);
        EXPECT_TRUE(back.onceIsFrame);
      }
    }
  }
  // What LIRC cannot say by bits: RC5x's space between its bits, XMP's and
  // RC-MM's symbols of four and two bits, Lutron's bits of a mark or a space
  // alone, Pioneer-2Part's two frames in one, CanalSat's first frame unlike
  // its repeats; and every protocol it can.
  for (const char* name : {"RC5x", "XMP", "RC-MM-24", "Lutron", "Pioneer-2Part", "CanalSat"}) {
    EXPECT_EQ(described.count(name), 0u) << name;
  }
  for (const char* name :
       {"NEC1",      "NEC2",       "NEC1-f16",  "NECx1",     "NECx2",  "Aiwa",   "Pioneer",
        "RC5",       "RC6",        "RC6-6-20",  "MCE",       "Sony12", "Sony15", "Sony20",
        "JVC",       "Kaseikyo",   "Panasonic", "Sharp",     "Denon",  "RCA",    "RCA-38",
        "Samsung36", "Mitsubishi", "Teac-K",    "G.I.Cable", "Apple",  "Tivo",   "JVC-48",
        "Denon-K",   "Emerson",    "Zepeal"}) {
    EXPECT_EQ(described.count(name), 1u) << name;
  }
  std::printf("%zu protocols described by bits\n", described.size());
}

}  // namespace
}  // namespace irsignal
