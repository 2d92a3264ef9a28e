// Whirlpool: 21 bytes, least significant bit first, in three sections of
// 6, 8 and 7 bytes, opening 83 06; byte 13 is the exclusive or of bytes 2
// to 12, byte 20 that of bytes 14 to 19.
#include "irsignal/aircon/family.h"

namespace irsignal::aircon {

namespace {

constexpr Section kSections[] = {{.from = 0, .count = 6},
                                 {.from = 6, .count = 8, .header = false},
                                 {.from = 14, .count = 7, .header = false}};

void xorOf(uint8_t* state, size_t from, size_t to) {
  uint8_t x = 0;
  for (size_t i = from; i < to; ++i) x ^= state[i];
  state[to] = x;
}

void sign(uint8_t* state, size_t) {
  xorOf(state, 2, 13);
  xorOf(state, 14, 20);
}

}  // namespace

extern const Family kWhirlpool = {
    .name = "Whirlpool",
    .remotes = "Whirlpool remotes (DG11J1-3A, DG11J1-91)",
    .timing = {.headerMark = 9000, .headerSpace = 4560, .bitMark = 630, .zeroSpace = 510,
               .oneSpace = 1630, .gap = 7870},
    .sections = kSections,
    .length = 21,
    .opening = "8306",
    .defaults = "830602000000800000000000000000000000080000",
    .sign = sign,
};

}  // namespace irsignal::aircon
