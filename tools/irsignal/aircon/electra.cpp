// Electra: 13 bytes, least significant bit first, opening C3; the last
// byte is the sum of the others.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 13}};

}  // namespace

extern const Family kElectra = {
    .name = "Electra",
    .remotes = "Electra, AUX and Frigidaire remotes (YKR-M/002E)",
    .timing = {.headerMark = 9000, .headerSpace = 4500, .bitMark = 570, .zeroSpace = 580,
               .oneSpace = 1690, .gap = 100000},
    .sections = kSections,
    .length = 13,
    .opening = "C3",
    .defaults = "C3 87 E0 00 A0 00 20 00 00 20 00 00 00",
    .sign = sumLast,
};

}  // namespace irsignal::aircon
