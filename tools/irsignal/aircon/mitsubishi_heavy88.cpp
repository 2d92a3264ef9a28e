// MitsubishiHeavy88: Mitsubishi Heavy Industries' 11 bytes, least
// significant bit first: three fixed bytes, then four pairs of a byte and
// its complement.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 11}};

void sign(uint8_t* state, size_t length) { complementPairs(state, length, 3); }

}  // namespace

extern const Family kMitsubishiHeavy88 = {
    .name = "MitsubishiHeavy88",
    .remotes = "Mitsubishi Heavy Industries remotes (RLA502A700B)",
    .timing = {.headerMark = 3200, .headerSpace = 1550, .bitMark = 440, .zeroSpace = 350,
               .oneSpace = 1130, .gap = 100000},
    .sections = kSections,
    .length = 11,
    .opening = "52AEC3",
    .defaults = "52AEC31A00000000000000",
    .sign = sign,
};

}  // namespace irsignal::aircon
