// TCL112: TCL's 14 bytes, least significant bit first, opening 23 CB 26
// 01; the last byte is the sum of the others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 14}};

}  // namespace

extern const Family kTcl112 = {
    .name = "TCL112",
    .remotes = "TCL remotes",
    .timing = {.headerMark = 3180, .headerSpace = 1560, .bitMark = 490, .zeroSpace = 340,
               .oneSpace = 1040, .gap = 100000},
    .sections = kSections,
    .length = 14,
    .opening = "23CB260100",
    .defaults = "23CB2601 00 24 03 07 00 00 00 00 00 00",
    .sign = sumLast,
};

}  // namespace irsignal::aircon
