// Airton: the 7 bytes of Airton's RD1A1 remotes, least significant bit
// first, opening D3 11; the last byte is 7F less the sum of the others,
// exclusive-or 2C.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 7}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "min"},  {2, "low"},
                            {3, "medium"}, {4, "high"}, {5, "max"}};

// Auto mode is always at 25 C.
constexpr Field kFields[] = {
    flag("power", 2, 3),
    choice("mode", 2, 0, 3, kModes),
    number("temp", 3, 0, 4, 16, 25, 16),
    choice("fan", 2, 4, 3, kFans),
    flag("swingv", 4, 0),
    flag("turbo", 2, 7),
    flag("econo", 5, 0),
    flag("sleep", 5, 1),
    flag("health", 5, 6),
    flag("light", 5, 7),
    flag("notautoon", 5, 2),
    flag("heaton", 5, 4),
};

void sign(uint8_t* state, size_t) {
  unsigned total = 0;
  for (int i = 0; i < 6; ++i) total += state[i];
  state[6] = static_cast<uint8_t>((0x7F - total) ^ 0x2C);
}

}  // namespace

extern const Family kAirton = {
    .name = "Airton",
    .remotes = "Airton RD1A1 remotes (SMVH09B-2A2A3NH)",
    .timing = {.headerMark = 6630, .headerSpace = 3350, .bitMark = 400, .zeroSpace = 430,
               .oneSpace = 1260, .gap = 100000},
    .sections = kSections,
    .length = 7,
    .opening = "D311",
    .defaults = "D3 11 00 00 00 00 00",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
