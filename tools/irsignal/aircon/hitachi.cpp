// HitachiAC: the 28 bytes of Hitachi's RAS-35THA6 remotes. Other decoders
// read each byte from its most significant bit; read the other way, as
// here, the temperature and the fan are plain numbers. The last byte is 62
// less the sum of the others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 28}};

constexpr Choice kModes[] = {{2, "auto"}, {3, "heat"}, {4, "cool"}, {5, "dry"}, {0xC, "fan"}};
constexpr Choice kFans[] = {{1, "auto"}, {2, "low"}, {3, "medium"}, {4, "high"}, {5, "max"}};

constexpr Field kFields[] = {
    flag("power", 17, 7),
    choice("mode", 10, 0, 8, kModes),
    number("temp", 11, 1, 7, 16, 32, 0),
    choice("fan", 13, 0, 8, kFans),
    flag("swingv", 14, 0),
    flag("swingh", 15, 0),
};

void sign(uint8_t* state, size_t length) {
  unsigned total = 0;
  for (size_t i = 0; i + 1 < length; ++i) total += state[i];
  state[length - 1] = static_cast<uint8_t>(62 - total);
}

}  // namespace

extern const Family kHitachi = {
    .name = "HitachiAC",
    .remotes = "Hitachi RAS-35THA6 remotes",
    .timing = {.headerMark = 3300, .headerSpace = 1700, .bitMark = 400, .zeroSpace = 500,
               .oneSpace = 1250, .gap = 100000, .leadOut = 5000},
    .sections = kSections,
    .length = 28,
    .opening = "0110",
    .defaults = "01103040BF01FE111208002E00000606000000000000000001000099",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
