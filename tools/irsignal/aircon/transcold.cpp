// Transcold: three bytes, each followed by its complement, most
// significant bit first, after a long header.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6}};

void sign(uint8_t* state, size_t length) { complementPairs(state, length); }

}  // namespace

extern const Family kTranscold = {
    .name = "Transcold",
    .remotes = "Transcold remotes (M1-F-NO-6)",
    .timing = {.headerMark = 6000, .headerSpace = 7200, .bitMark = 610, .zeroSpace = 1360,
               .oneSpace = 3390, .gap = 100000, .msbFirst = true},
    .sections = kSections,
    .length = 6,
    .defaults = "E916F20DB54A",
    .sign = sign,
};

}  // namespace irsignal::aircon
