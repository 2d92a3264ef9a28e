// Daikin216: the ARC433B69 and ARC484A4 remotes' 27 bytes, least
// significant bit first, in sections of 8 and 19, each opening 11 DA 27 and
// ending in the sum of its bytes.
#include "irsignal/aircon/daikin_words.h"
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 8}, {.from = 8, .count = 19}};

constexpr Field kFields[] = {
    flag("power", 13, 0),
    choice("mode", 13, 4, 3, kDaikinModes),
    number("temp", 14, 1, 6, 10, 32, 0),
    choice("fan", 16, 4, 4, kDaikinFans),
    choice("swingv", 16, 0, 4, kDaikinSwing),
    choice("swingh", 17, 0, 4, kDaikinSwing),
    flag("powerful", 21, 0),
};

void sign(uint8_t* state, size_t) {
  sumOf(state, 0, 7);
  sumOf(state, 8, 26);
}

}  // namespace

extern const Family kDaikin216 = {
    .name = "Daikin216",
    .remotes = "Daikin ARC433B69 and ARC484A4 remotes",
    .timing = {.headerMark = 3440, .headerSpace = 1750, .bitMark = 420, .zeroSpace = 450,
               .oneSpace = 1300, .gap = 29650},
    .sections = kSections,
    .length = 27,
    .opening = "11DA27",
    .defaults = "11 DA 27 F0 00 00 00 00  11 DA 27 00 00 31 32 00 A0 00 00 00 00 00 00 C0 00 00 00",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
