// HaierYRW02: Haier's 14 bytes, most significant bit first, opening A6,
// after a lead of 3 ms mark and 3 ms space; the last byte is the sum of the
// others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 14}};

}  // namespace

extern const Family kHaierYrw02 = {
    .name = "HaierYRW02",
    .remotes = "Haier YR-W02 remotes",
    .timing = {.leadMark = 3000, .leadSpace = 3000, .headerMark = 3000, .headerSpace = 4400,
               .bitMark = 540, .zeroSpace = 560, .oneSpace = 1670, .gap = 100000,
               .msbFirst = true},
    .sections = kSections,
    .length = 14,
    .opening = "A6",
    .defaults = "A612000040200000000000000500",
    .sign = sumLast,
};

}  // namespace irsignal::aircon
