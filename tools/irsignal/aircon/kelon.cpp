// Kelon: the 6 bytes of Kelon's ON/OFF 9000-12000 remotes (Hisense), least
// significant bit first on NEC's timing, opening 83 06; nothing checks the
// rest, so the message must stand alone. The power and the swing are
// toggles. (Kelon's 21-byte messages are Whirlpool's.)
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6}};

constexpr Choice kModes[] = {{0, "heat"}, {1, "smart"}, {2, "cool"}, {3, "dry"}, {4, "fan"}};
// The remote's fan codes run from the most: 1 is max.
constexpr Choice kFans[] = {{0, "auto"}, {3, "low"}, {2, "medium"}, {1, "high"}};
constexpr Choice kDryGrade[] = {{0, "0"}, {1, "1"}, {2, "2"}, {6, "-2"}, {7, "-1"}};

constexpr Field kFields[] = {
    flag("powertoggle", 2, 2),
    choice("mode", 3, 0, 3, kModes),
    number("temp", 3, 4, 4, 18, 32, 18),
    choice("fan", 2, 0, 2, kFans),
    flag("swingvtoggle", 2, 7),
    flag("sleep", 2, 3),
    choice("drygrade", 2, 4, 3, kDryGrade),
    flag("supercool", 5, 7),
    flag("supercool1", 5, 4),
    flag("smart", 4, 7),
    flag("timer", 3, 3),
    number("timerhours", 4, 1, 6, 0, 24, 0),
    flag("timerhalfhour", 4, 0),
};

}  // namespace

extern const Family kKelon = {
    .name = "Kelon",
    .remotes = "Kelon and Hisense ON/OFF 9000-12000 remotes",
    .timing = {.headerMark = 9000, .headerSpace = 4600, .bitMark = 560, .zeroSpace = 600,
               .oneSpace = 1680, .gap = 200000, .leadOut = 10000},
    .sections = kSections,
    .length = 6,
    .opening = "8306",
    .defaults = "83 06 00 92 00 00",
    .fields = kFields,
};

}  // namespace irsignal::aircon
