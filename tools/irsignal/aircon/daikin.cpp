// Daikin: the ARC433 and ARC466 remotes' 35 bytes, least significant bit
// first, after a leader of five zero bits: sections of 8, 8 and 19 bytes,
// each opening 11 DA 27 and ending in the sum of its bytes. The settings
// are in the third.
#include "irsignal/aircon/daikin_words.h"
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.header = false, .tailBits = 5, .gap = 29000},
                                 {.from = 0, .count = 8},
                                 {.from = 8, .count = 8},
                                 {.from = 16, .count = 19}};

constexpr Field kFields[] = {
    flag("power", 21, 0),
    choice("mode", 21, 4, 3, kDaikinModes),
    number("temp", 22, 1, 7, 10, 32, 0, 5),
    choice("fan", 24, 4, 4, kDaikinFans),
    choice("swingv", 24, 0, 4, kDaikinSwing),
    choice("swingh", 25, 0, 4, kDaikinSwing),
    flag("powerful", 29, 0),
    flag("quiet", 29, 5),
    flag("econo", 32, 2),
    flag("sensor", 32, 1),
    flag("mold", 33, 1),
    flag("comfort", 6, 4),
};

void sign(uint8_t* state, size_t) {
  sumOf(state, 0, 7);
  sumOf(state, 8, 15);
  sumOf(state, 16, 34);
}

}  // namespace

extern const Family kDaikin = {
    .name = "Daikin",
    .remotes = "Daikin ARC433, ARC466 and ARC477 remotes (35 bytes)",
    .timing = {.headerMark = 3650, .headerSpace = 1623, .bitMark = 428, .zeroSpace = 428,
               .oneSpace = 1280, .gap = 29000},
    .sections = kSections,
    .length = 35,
    .opening = "11DA27",
    .defaults = "11 DA 27 00 C5 00 00 00  11 DA 27 00 42 00 00 00  "
                "11 DA 27 00 00 39 28 00 A0 00 00 06 60 00 00 C1 80 00 00",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
