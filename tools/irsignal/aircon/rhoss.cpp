// Rhoss: the 12 bytes of Rhoss's Idrowall remotes, least significant bit
// first, opening AA, closing with a second mark; the last byte is the sum
// of the others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 12}};

constexpr Choice kModes[] = {{5, "auto"}, {2, "cool"}, {3, "dry"}, {4, "fan"}, {1, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};
constexpr Choice kPower[] = {{2, "on"}, {1, "off"}};

constexpr Field kFields[] = {
    choice("power", 5, 6, 2, kPower),
    choice("mode", 4, 4, 4, kModes),
    number("temp", 1, 0, 4, 16, 30, 16),
    choice("fan", 4, 0, 2, kFans),
    flag("swing", 5, 0),
};

}  // namespace

extern const Family kRhoss = {
    .name = "Rhoss",
    .remotes = "Rhoss Idrowall remotes (MPCV 20-40)",
    .timing = {.headerMark = 3042, .headerSpace = 4248, .bitMark = 648, .zeroSpace = 457,
               .oneSpace = 1545, .endSpace = 457, .endMark = 648, .gap = 100000},
    .sections = kSections,
    .length = 12,
    .opening = "AA",
    .defaults = "AA 05 60 00 20 40 54 00 00 00 00 00",
    .sign = sumLast,
    .fields = kFields,
};

}  // namespace irsignal::aircon
