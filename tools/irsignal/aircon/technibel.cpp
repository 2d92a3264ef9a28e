// TechnibelAC: the 7 bytes of Technibel's IRO PLUS remotes, most
// significant bit first: 18, the mode with the power and what changed, the
// fan with swing, sleep and the units, the temperature, the timer's hours,
// a fixed byte, and the sum of bytes 1 to 4 negated.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 7}};

constexpr Choice kModes[] = {{1, "cool"}, {2, "dry"}, {4, "fan"}, {8, "heat"}};
constexpr Choice kFans[] = {{1, "low"}, {2, "medium"}, {4, "high"}};

constexpr Field kFields[] = {
    flag("power", 1, 7),
    choice("mode", 1, 0, 4, kModes),
    number("temp", 3, 0, 7, 16, 88, 0),
    choice("fan", 2, 0, 3, kFans),
    flag("swing", 2, 5),
    flag("sleep", 2, 4),
    flag("fahrenheit", 2, 6),
    flag("timer", 2, 7),
    number("timerhours", 4, 0, 5, 0, 24, 0),
    flag("fanchange", 1, 4),
    flag("tempchange", 1, 5),
    flag("timerchange", 1, 6),
};

void sign(uint8_t* state, size_t) {
  unsigned total = state[1] + state[2] + state[3] + state[4];
  state[6] = static_cast<uint8_t>(0u - total);
}

}  // namespace

extern const Family kTechnibel = {
    .name = "TechnibelAC",
    .remotes = "Technibel IRO PLUS remotes",
    .timing = {.headerMark = 8836, .headerSpace = 4380, .bitMark = 523, .zeroSpace = 564,
               .oneSpace = 1696, .gap = 100000, .msbFirst = true},
    .sections = kSections,
    .length = 7,
    .opening = "18",
    .defaults = "18 01 01 14 00 00 EA",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
