// Amcor: the 8 bytes of Amcor's TAC-495 and TAC-444 remotes, least
// significant bit first, each bit told by its mark (a long mark and a short
// space for 1, the other way for 0), sent twice; the last byte is the sum
// of the nibbles before it.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 8, .gap = 34300}, {.from = 0, .count = 8}};

constexpr Choice kModes[] = {{5, "auto"}, {1, "cool"}, {2, "heat"}, {3, "fan"}, {4, "dry"}};
constexpr Choice kFans[] = {{4, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};
constexpr Choice kPower[] = {{3, "on"}, {0xC, "off"}};
constexpr Choice kMax[] = {{0, "off"}, {3, "on"}};

constexpr Field kFields[] = {
    choice("power", 5, 4, 4, kPower),
    choice("mode", 1, 0, 3, kModes),
    number("temp", 2, 1, 6, 12, 32, 0),
    choice("fan", 1, 4, 3, kFans),
    choice("max", 6, 0, 2, kMax),
    choice("vent", 6, 6, 2, kMax),
};

void sign(uint8_t* state, size_t length) {
  unsigned total = 0;
  for (size_t i = 0; i + 1 < length; ++i) total += (state[i] >> 4) + (state[i] & 0xF);
  state[length - 1] = static_cast<uint8_t>(total);
}

}  // namespace

extern const Family kAmcor = {
    .name = "Amcor",
    .remotes = "Amcor TAC-495 and TAC-444 remotes (ADR-853H)",
    .timing = {.headerMark = 8200, .headerSpace = 4200, .zeroSpace = 1500, .oneSpace = 600,
               .oneMark = 1500, .zeroMark = 600, .footerMark = 1900, .gap = 34300},
    .sections = kSections,
    .length = 8,
    .opening = "01",
    .defaults = "01 41 32 00 00 30 00 00",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
