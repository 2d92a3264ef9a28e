// Daikin160: the ARC423A5 remotes' 20 bytes, least significant bit first,
// in two sections of 7 and 13 bytes, each ending in the sum of its bytes.
#include "irsignal/aircon/daikin_words.h"
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 7}, {.from = 7, .count = 13}};

constexpr Choice kSwingV[] = {{1, "lowest"}, {2, "low"},     {3, "middle"},
                              {4, "high"},   {5, "highest"}, {0xF, "auto"}};

constexpr Field kFields[] = {
    flag("power", 12, 0),
    choice("mode", 12, 4, 3, kDaikinModes),
    number("temp", 16, 1, 6, 10, 32, 0),
    choice("fan", 17, 0, 4, kDaikinFans),
    choice("swingv", 13, 4, 4, kSwingV),
};

void sign(uint8_t* state, size_t) {
  sumOf(state, 0, 6);
  sumOf(state, 7, 19);
}

}  // namespace

extern const Family kDaikin160 = {
    .name = "Daikin160",
    .remotes = "Daikin ARC423A5 remotes",
    .timing = {.headerMark = 5000, .headerSpace = 2145, .bitMark = 342, .zeroSpace = 700,
               .oneSpace = 1786, .gap = 29650},
    .sections = kSections,
    .length = 20,
    .opening = "11DA27",
    .defaults = "11DA27F00000 00 11DA27000D 31 FA 00 00 32 0A 00 00",
    .sign = sign,
    .fields = kFields,
};

}  // namespace irsignal::aircon
