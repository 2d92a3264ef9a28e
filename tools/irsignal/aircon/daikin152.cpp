// Daikin152: the ARC480A remotes' 19 bytes, least significant bit first,
// after a leader of five zero bits and a gap. It opens with 11 DA 27 like
// every Daikin; the last byte is the sum of the others.
#include "irsignal/aircon/family.h"

#include "irsignal/aircon/daikin_words.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.header = false, .tailBits = 5, .gap = 25182},
                                 {.from = 0, .count = 19}};

constexpr Field kFields[] = {
    flag("power", 5, 0),
    choice("mode", 5, 4, 3, kDaikinModes),
    number("temp", 6, 1, 7, 10, 32, 0),
    choice("fan", 8, 4, 4, kDaikinFans),
    choice("swing", 8, 0, 4, kDaikinSwing),
    choice("swingh", 9, 0, 4, kDaikinSwing),
    flag("powerful", 13, 0),
    flag("quiet", 13, 5),
    flag("comfort", 16, 1),
    flag("econo", 16, 2),
    flag("sensor", 16, 3),
};

}  // namespace

extern const Family kDaikin152 = {
    .name = "Daikin152",
    .remotes = "Daikin ARC480A remotes",
    .timing = {.headerMark = 3492, .headerSpace = 1718, .bitMark = 433, .zeroSpace = 433,
               .oneSpace = 1529, .gap = 25182},
    .sections = kSections,
    .length = 19,
    .opening = "11DA27",
    .defaults = "11DA270000 31 32 00 A0 00000000 00 00 C5 00 08 00",
    .sign = sumLast,
    .fields = kFields,
};

}  // namespace irsignal::aircon
