// Midea: six bytes, most significant bit first, then the same six
// complemented, each with its header.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6}, {.from = 6, .count = 6}};

void sign(uint8_t* state, size_t) {
  for (size_t i = 0; i < 6; ++i) state[i + 6] = static_cast<uint8_t>(~state[i]);
}

}  // namespace

extern const Family kMidea = {
    .name = "Midea",
    .remotes = "Midea, Comfee, Keystone and Pioneer remotes",
    .timing = {.headerMark = 4400, .headerSpace = 4350, .bitMark = 560, .zeroSpace = 510,
               .oneSpace = 1580, .gap = 5200, .msbFirst = true},
    .sections = kSections,
    .length = 12,
    .defaults = "A18268FFFF64000000000000",
    .sign = sign,
};

}  // namespace irsignal::aircon
