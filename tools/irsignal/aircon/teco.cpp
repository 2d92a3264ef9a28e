// Teco: the Alaska SAC9010QC remotes' 35 bits, least significant first:
// the setting in 20 bits, then 50 and 02 (three bits of it). No checksum:
// those fixed bits, the count and a message that stands alone stand guard
// (Gree's first section is the same 35 bits, followed by a second).
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 5, .lastBits = 3}};

constexpr Choice kModes[] = {{0, "auto"}, {1, "cool"}, {2, "dry"}, {3, "fan"}, {4, "heat"}};
constexpr Choice kFans[] = {{0, "auto"}, {1, "low"}, {2, "medium"}, {3, "high"}};

constexpr Field kFields[] = {
    flag("power", 0, 3),
    choice("mode", 0, 0, 3, kModes),
    number("temp", 1, 0, 4, 16, 30, 16),
    choice("fan", 0, 4, 2, kFans),
    flag("swing", 0, 6),
    flag("sleep", 0, 7),
    flag("humid", 2, 4),
    flag("light", 2, 5),
    flag("save", 2, 7),
    flag("timer", 1, 7),
};

bool valid(const uint8_t* state, size_t) { return state[3] == 0x50 && state[4] == 0x02; }

}  // namespace

extern const Family kTeco = {
    .name = "Teco",
    .remotes = "Alaska SAC9010QC remotes",
    .timing = {.headerMark = 9000, .headerSpace = 4440, .bitMark = 620, .zeroSpace = 580,
               .oneSpace = 1650, .gap = 100000, .leadOut = 30000},
    .sections = kSections,
    .length = 5,
    .defaults = "09 06 00 50 02",
    .valid = valid,
    .fields = kFields,
};

}  // namespace irsignal::aircon
