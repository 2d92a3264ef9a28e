// Mitsubishi112: Mitsubishi Electric's KPOA remotes, 14 bytes, least
// significant bit first, opening 23 CB 26 01 like TCL's but with a timing
// and a layout of their own; the last byte is the sum of the others. The
// temperature counts down from 31 C.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 14}};

constexpr Choice kModes[] = {{8, "auto"}, {3, "cool"}, {2, "dry"}, {7, "fan"}, {1, "heat"}};
constexpr Choice kFans[] = {{2, "min"}, {3, "low"}, {5, "medium"}, {0, "max"}};
constexpr Choice kSwingV[] = {{1, "highest"}, {2, "high"}, {3, "middle"},
                              {4, "low"},     {5, "lowest"}, {7, "auto"}};
constexpr Choice kSwingH[] = {{1, "maxleft"},  {2, "left"}, {3, "middle"}, {4, "right"},
                              {5, "maxright"}, {8, "wide"}, {12, "auto"}};

constexpr Field kFields[] = {
    flag("power", 5, 2),
    choice("mode", 6, 0, 4, kModes),
    number("temp", 7, 0, 4, 16, 31, 31, -10),
    choice("fan", 8, 0, 3, kFans),
    choice("swingv", 8, 3, 3, kSwingV),
    choice("swingh", 12, 2, 4, kSwingH),
};

}  // namespace

extern const Family kMitsubishi112 = {
    .name = "Mitsubishi112",
    .remotes = "Mitsubishi Electric KPOA remotes (MSH-A24WV)",
    .timing = {.headerMark = 3450, .headerSpace = 1696, .bitMark = 450, .zeroSpace = 385,
               .oneSpace = 1250, .gap = 100000},
    .sections = kSections,
    .length = 14,
    .opening = "23CB2601",
    .defaults = "23 CB 26 01 00 24 03 08 10 00 00 00 30 00",
    .sign = sumLast,
    .fields = kFields,
};

}  // namespace irsignal::aircon
